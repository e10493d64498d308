// The pane of a tmux server of the tests' own: its characters and colours as tmux captures them.
#include "support/e2e_tmux.hpp"

#include <cctype>
#include <ostream>

namespace scoreloom::testing::e2e {

// One terminal row as characters, decoded from UTF-8 and padded to 80 columns.
std::u32string decode_row(std::string_view line) {
    std::u32string out;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0   ? b
                     : extra == 1 ? (b & 0x1F)
                     : extra == 2 ? (b & 0x0F)
                                  : (b & 0x07);
        for (int k = 1; k <= extra && i + k < line.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (out.size() < 80) out.append(80 - out.size(), U' ');
    return out;
}

// The text at a row and column (both from 1) for the length of the expected text.
std::u32string at(const Pane& pane, int row, int col, std::size_t length) {
    if (row < 1 || row > static_cast<int>(pane.size())) return U"";
    return pane[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(col - 1),
                                                          length);
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        const auto put = [&](unsigned v) { out += static_cast<char>(v); };
        if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool shows_text(const Pane& pane, int row, int col, std::u32string_view text) {
    return at(pane, row, col, text.size()) == text;
}

::testing::AssertionResult shows(const Pane& pane, int row, int col, std::u32string_view text) {
    if (shows_text(pane, row, col, text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected \"" << utf8(text) << "\" at row " << row << " column " << col
           << "; the row reads \"" << utf8(pane[static_cast<std::size_t>(row - 1)]) << "\"";
}

bool contains(const Pane& pane, std::u32string_view text) {
    for (const std::u32string& row : pane) {
        if (row.find(text) != std::u32string::npos) return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const CellColours& c) {
    return out << "fg " << c.fg << " bg " << c.bg << (c.blink ? " blinking" : "");
}

namespace {

// Applies the parameters of one SGR sequence.
void apply_sgr(std::string_view params, CellColours& c) {
    std::vector<int> n;
    int value = 0;
    for (char ch : params) {
        if (ch == ';') {
            n.push_back(value);
            value = 0;
        } else {
            value = value * 10 + (ch - '0');
        }
    }
    n.push_back(value);
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int p = n[i];
        if (p == 0) {
            c = CellColours{};
        } else if (p == 5) {
            c.blink = true;
        } else if (p == 25) {
            c.blink = false;
        } else if (p >= 30 && p <= 37) {
            c.fg = p - 30;
        } else if (p >= 90 && p <= 97) {
            c.fg = p - 90 + 8;
        } else if (p == 39) {
            c.fg = -1;
        } else if (p >= 40 && p <= 47) {
            c.bg = p - 40;
        } else if (p >= 100 && p <= 107) {
            c.bg = p - 100 + 8;
        } else if (p == 49) {
            c.bg = -1;
        } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
            (p == 38 ? c.fg : c.bg) = n[i + 2];
            i += 2;
        }
    }
}

}  // namespace

// The colours of each cell of a row that capture-pane -e wrote, starting from the colours the
// row before left; a row shorter than 80 columns is padded with its last colours.
std::vector<CellColours> colours_of_row(std::string_view line, CellColours& now) {
    std::vector<CellColours> cells;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() &&
                   (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';'))
                ++j;
            if (j < line.size() && line[j] == 'm') apply_sgr(line.substr(i + 2, j - i - 2), now);
            i = j + 1;
            continue;
        }
        const auto b = static_cast<unsigned char>(line[i]);
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cells.push_back(now);
    }
    while (cells.size() < 80)
        cells.push_back(now);
    return cells;
}

// The rows of the pane as one text, each row's trailing blanks taken off.
std::u32string pane_text(const Pane& pane) {
    std::u32string text;
    for (const std::u32string& row : pane) {
        const std::size_t last = row.find_last_not_of(U' ');
        if (last == std::u32string::npos) continue;
        if (!text.empty()) text += U' ';
        text += row.substr(0, last + 1);
    }
    return text;
}

}  // namespace scoreloom::testing::e2e

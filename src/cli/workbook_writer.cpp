// The workbook of export --xlsx: its sheet names, its cells, its band table and chart, made by
// libxlsxwriter into a file in memory.
#include "cli/workbook_writer.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>

#include "cli/text.hpp"
#include "platform/cp437.hpp"

#ifndef SCORELOOM_LIBXLSXWRITER
#error "SCORELOOM_LIBXLSXWRITER must name the libxlsxwriter to load"
#endif

namespace scoreloom::cli {

namespace {

// libxlsxwriter's functions, loaded when the first workbook is made rather than with the
// program: only export --xlsx makes one, and libxlsxwriter, with libcrypto and libminizip behind
// it, loaded at every start of the program took longer than all the rest of the start.
struct Libxlsxwriter {
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_chart) workbook_add_chart = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_insert_chart) worksheet_insert_chart = nullptr;
    decltype(&::chart_add_series) chart_add_series = nullptr;
    decltype(&::chart_series_set_categories) chart_series_set_categories = nullptr;
    decltype(&::chart_series_set_values) chart_series_set_values = nullptr;
    decltype(&::chart_title_set_name) chart_title_set_name = nullptr;
    decltype(&::chart_legend_set_position) chart_legend_set_position = nullptr;
    decltype(&::chart_axis_set_major_unit) chart_axis_set_major_unit = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

template <class Function>
void find(void* library, Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) throw WorkbookFailure(std::string("libxlsxwriter has no ") + name);
}

// Loads libxlsxwriter the first time; one that cannot be loaded is a workbook that cannot be
// made (and the next one tries again).
const Libxlsxwriter& lxw() {
    static const Libxlsxwriter functions = [] {
        void* library = dlopen(SCORELOOM_LIBXLSXWRITER, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            throw WorkbookFailure(std::string("libxlsxwriter cannot be loaded: ") +
                                  (why != nullptr ? why : SCORELOOM_LIBXLSXWRITER));
        }
        Libxlsxwriter f;
        find(library, f.workbook_new, "workbook_new");
        find(library, f.workbook_close, "workbook_close");
        find(library, f.workbook_add_format, "workbook_add_format");
        find(library, f.workbook_add_worksheet, "workbook_add_worksheet");
        find(library, f.workbook_add_chart, "workbook_add_chart");
        find(library, f.format_set_bold, "format_set_bold");
        find(library, f.format_set_num_format, "format_set_num_format");
        find(library, f.worksheet_write_number, "worksheet_write_number");
        find(library, f.worksheet_write_string, "worksheet_write_string");
        find(library, f.worksheet_set_column, "worksheet_set_column");
        find(library, f.worksheet_freeze_panes, "worksheet_freeze_panes");
        find(library, f.worksheet_insert_chart, "worksheet_insert_chart");
        find(library, f.chart_add_series, "chart_add_series");
        find(library, f.chart_series_set_categories, "chart_series_set_categories");
        find(library, f.chart_series_set_values, "chart_series_set_values");
        find(library, f.chart_title_set_name, "chart_title_set_name");
        find(library, f.chart_legend_set_position, "chart_legend_set_position");
        find(library, f.chart_axis_set_major_unit, "chart_axis_set_major_unit");
        find(library, f.lxw_strerror, "lxw_strerror");
        return f;
    }();
    return functions;
}

}  // namespace

const std::array<std::string_view, kBandCount> kBandNames = {
    "below 60", "60\u201369", "70\u201379", "80\u201389", "90\u2013100", "above 100", "no grades",
};

namespace {

constexpr std::size_t kSheetNameLimit = 31;  // characters, as spreadsheets count them
constexpr int kWholeSteps = 10;              // the most steps of one student the chart's axis shows

// The band of an average shown with one decimal, counted in tenths.
// A number rounded to the nearest whole one, a half away from zero, as std::lround rounds it
// (exactly, below 2^52): std::lround is a call into libm, which the program would then load at
// every start.
long rounded(double v) {
    const long whole = static_cast<long>(v);             // toward zero
    const double rest = v - static_cast<double>(whole);  // exact below 2^52
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

std::size_t band_of(long tenths) {
    if (tenths < 600) return 0;
    if (tenths < 700) return 1;
    if (tenths < 800) return 2;
    if (tenths < 900) return 3;
    if (tenths <= 1000) return 4;
    return 5;
}

// The upper case of a character that the screen shows, as spreadsheets compare sheet names: the
// Latin letters with accents and the Greek letters of the code page fold with their capitals.
char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // à to þ, not ÷
    if (c == 0xFF) return 0x178;                               // ÿ
    if (c == 0xB5) return 0x39C;                               // µ
    if (c == 0x3C2) return 0x3A3;                              // final σ
    if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;             // α to ω
    return c;
}

std::u32string folded(const std::u32string& name) {
    std::u32string key;
    for (const char32_t c : name)
        key += upper(c);
    return key;
}

std::string utf8(const std::u32string& name) {
    std::string out;
    for (const char32_t c : name)
        platform::cp437::append_utf8(out, c);
    return out;
}

// The subject as the characters of a sheet name, before repeats are told apart.
std::u32string base_name(const WorkbookClass& c) {
    constexpr std::string_view kRefused = "[]:*?/\\";
    std::u32string name;
    for (const char b : c.subject) {
        const auto code = static_cast<unsigned char>(b);
        if (code >= 32 && code < 127) {
            name += kRefused.find(b) == std::string_view::npos ? static_cast<char32_t>(code) : U'_';
        } else {
            name += platform::cp437::to_unicode(code);
        }
        if (name.size() == kSheetNameLimit) break;
    }
    if (name.find_first_not_of(U' ') == std::u32string::npos) {
        std::string fallback = "Class " + std::to_string(c.number);
        name.assign(fallback.begin(), fallback.end());
    }
    if (name.front() == U'\'') name.front() = U'_';
    if (name.back() == U'\'') name.back() = U'_';
    // A spreadsheet keeps the name History, in any case, for a sheet of its own.
    if (folded(name) == U"HISTORY") name += U'_';
    return name;
}

// The characters a cell shows, to fit its column: each UTF-8 sequence is one.
std::size_t shown_length(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// A file in memory that libxlsxwriter writes by name, and what it holds.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("scoreloom-workbook", MFD_CLOEXEC)) {
        if (fd_ < 0) {
            throw WorkbookFailure(std::string("no file in memory for it: ") + std::strerror(errno));
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A name that opens this very file.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

    std::string bytes() const {
        std::string all;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                throw WorkbookFailure(std::string("reading it back: ") + std::strerror(errno));
            }
            if (n == 0) return all;
            all.append(buffer, static_cast<std::size_t>(n));
            at += n;
        }
    }

  private:
    int fd_;
};

// The formats of the workbook: the headers bold, the averages with one decimal.
struct Formats {
    explicit Formats(lxw_workbook* book)
        : bold(lxw().workbook_add_format(book)), average(lxw().workbook_add_format(book)) {
        lxw().format_set_bold(bold);
        lxw().format_set_num_format(average, "0.0");
    }
    lxw_format* bold;
    lxw_format* average;
};

// One sheet being written; the first failure of libxlsxwriter is kept.
class SheetWriter {
  public:
    SheetWriter(lxw_workbook* book, lxw_worksheet* sheet, const Formats& formats,
                lxw_error& failure)
        : book_(book),
          sheet_(sheet),
          bold_(formats.bold),
          average_(formats.average),
          failure_(failure) {}

    void write(const std::string& name, const std::vector<ExportRow>& table) {
        const auto average = static_cast<lxw_col_t>(average_column(table));
        std::vector<std::size_t> widths(table.front().size(), 0);
        for (std::size_t r = 0; r < table.size(); ++r) {
            for (std::size_t c = 0; c < table[r].size(); ++c) {
                const ExportCell& cell = table[r][c];
                lxw_format* format = r == 0 ? bold_ : c == average ? average_ : nullptr;
                put(static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), cell, format);
                widths[c] = std::max(widths[c], shown_length(cell.text));
            }
        }
        for (std::size_t c = 0; c < widths.size(); ++c)
            fit(static_cast<lxw_col_t>(c), widths[c]);
        lxw().worksheet_freeze_panes(sheet_, 1, 2);
        write_bands(name, table, static_cast<lxw_col_t>(average + 2));
    }

  private:
    void note(lxw_error e) {
        if (failure_ == LXW_NO_ERROR) failure_ = e;
    }

    void put(lxw_row_t r, lxw_col_t c, const ExportCell& cell, lxw_format* f) {
        if (cell.number) {
            note(lxw().worksheet_write_number(sheet_, r, c, *cell.number, f));
        } else {
            note(lxw().worksheet_write_string(sheet_, r, c, cell.text.c_str(), f));
        }
    }

    void fit(lxw_col_t c, std::size_t longest) {
        note(lxw().worksheet_set_column(sheet_, c, c, static_cast<double>(longest + 2), nullptr));
    }

    // The band table from the column given, its chart below it.
    void write_bands(const std::string& name, const std::vector<ExportRow>& table,
                     lxw_col_t first) {
        const std::array<int, kBandCount> counts = band_counts(table);
        const ExportRow header = {ExportCell{"Average", std::nullopt},
                                  ExportCell{"Students", std::nullopt}};
        std::size_t widths[2] = {0, 0};
        for (std::size_t c = 0; c < 2; ++c) {
            put(0, static_cast<lxw_col_t>(first + c), header[c], bold_);
            widths[c] = shown_length(header[c].text);
        }
        for (std::size_t b = 0; b < kBandCount; ++b) {
            const auto r = static_cast<lxw_row_t>(b + 1);
            const ExportCell label{std::string(kBandNames[b]), std::nullopt};
            const ExportCell count{std::to_string(counts[b]), static_cast<double>(counts[b])};
            put(r, first, label, nullptr);
            put(r, static_cast<lxw_col_t>(first + 1), count, nullptr);
            widths[0] = std::max(widths[0], shown_length(label.text));
            widths[1] = std::max(widths[1], shown_length(count.text));
        }
        fit(first, widths[0]);
        fit(static_cast<lxw_col_t>(first + 1), widths[1]);

        lxw_chart* chart = lxw().workbook_add_chart(book_, LXW_CHART_COLUMN);
        if (chart == nullptr) {
            note(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return;
        }
        lxw_chart_series* series = lxw().chart_add_series(chart, nullptr, nullptr);
        if (series == nullptr) {
            note(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return;
        }
        const auto last = static_cast<lxw_row_t>(kBandCount);
        lxw().chart_series_set_categories(series, name.c_str(), 1, first, last, first);
        lxw().chart_series_set_values(series, name.c_str(), 1, static_cast<lxw_col_t>(first + 1),
                                      last, static_cast<lxw_col_t>(first + 1));
        lxw().chart_title_set_name(chart, "Students by average");
        lxw().chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
        // Students come whole: a step of one on the axis, unless the steps would crowd it.
        if (*std::max_element(counts.begin(), counts.end()) <= kWholeSteps) {
            lxw().chart_axis_set_major_unit(chart->y_axis, 1);
        }
        note(lxw().worksheet_insert_chart(sheet_, last + 2, first, chart));
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    lxw_format* bold_;
    lxw_format* average_;
    lxw_error& failure_;
};

}  // namespace

std::array<int, kBandCount> band_counts(const std::vector<ExportRow>& table) {
    std::array<int, kBandCount> counts{};
    const std::size_t average = average_column(table);
    for (std::size_t r = 1; r < table.size(); ++r) {
        const ExportCell& cell = table[r][average];
        ++counts[cell.number ? band_of(rounded(*cell.number * 10)) : kBandCount - 1];
    }
    return counts;
}

std::vector<std::string> sheet_names(const std::vector<WorkbookClass>& classes) {
    std::vector<std::string> names;
    std::set<std::u32string> taken;
    for (const WorkbookClass& c : classes) {
        const std::u32string base = base_name(c);
        std::u32string name = base;
        for (int n = 2; taken.count(folded(name)) != 0; ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            name = base.substr(0, kSheetNameLimit - suffix.size());
            name.append(suffix.begin(), suffix.end());
        }
        taken.insert(folded(name));
        names.push_back(utf8(name));
    }
    return names;
}

std::string workbook_bytes(const std::vector<WorkbookClass>& classes) {
    const std::vector<std::string> names = sheet_names(classes);
    MemoryFile file;
    lxw_workbook* book = lxw().workbook_new(file.path().c_str());
    if (book == nullptr) throw WorkbookFailure("libxlsxwriter could not start a workbook");
    lxw_error failure = LXW_NO_ERROR;
    const Formats formats(book);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        lxw_worksheet* sheet = lxw().workbook_add_worksheet(book, names[k].c_str());
        if (sheet == nullptr) {
            if (failure == LXW_NO_ERROR) failure = LXW_ERROR_PARAMETER_VALIDATION;
            break;
        }
        SheetWriter(book, sheet, formats, failure).write(names[k], class_table(*classes[k].record));
    }
    // Closing writes the file and frees the workbook, whatever failed before.
    const lxw_error closed = lxw().workbook_close(book);
    if (failure == LXW_NO_ERROR) failure = closed;
    if (failure != LXW_NO_ERROR) throw WorkbookFailure(lxw().lxw_strerror(failure));
    return file.bytes();
}

}  // namespace scoreloom::cli

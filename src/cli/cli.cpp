// Dispatching the subcommands, the read-only scan of the class files, the shown characters, and
// the interrupts held back while a command changes files.
#include "cli/cli.hpp"

#include <pthread.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>

#include "cli/export.hpp"
#include "cli/import.hpp"
#include "cli/list.hpp"
#include "platform/cp437.hpp"
#include "record/class_file.hpp"
#include "record/class_numbering.hpp"
#include "record/class_reader.hpp"

namespace scoreloom::cli {

std::optional<int> run(const std::vector<std::string>& args, const std::string& folder,
                       std::ostream& out, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "list") {
        std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
        return list_command(rest, *disk, out, err);
    }
    if (args[0] == "export") {
        std::unique_ptr<platform::Disk> disk = platform::make_posix_disk(folder);
        return export_command(rest, *disk, out, err);
    }
    if (args[0] == "import") return import_command(rest, folder, std::cin, out, err);
    return std::nullopt;
}

std::optional<int> run_subcommand(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return run(args, ".", std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "scoreloom: internal error: " << e.what() << '\n';
        return kExitInternal;
    }
}

std::vector<ClassOnFile> classes_on_file(platform::Disk& folder) {
    std::vector<ClassOnFile> found;
    record::ClassNumbering numbering;
    for (int k = 1; k <= record::kLastScannedFile; ++k) {
        const std::string name = record::class_file_name(k);
        std::string failure;
        try {
            folder.probe(name);
        } catch (const platform::DiskFailure& f) {
            if (f.code == platform::code::kFileNotFound) continue;
            failure = record::failure_in_words(f, name, 0);
        }
        const int slot = numbering.take();
        if (slot == 0) continue;
        found.push_back(ClassOnFile{slot, name, failure});
    }
    return found;
}

std::string as_shown(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 32 && code <= 126) {
            out += byte;
        } else {
            platform::cp437::append_glyph(out, code);
        }
    }
    return out;
}

bool is_control_or_format(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // The format characters (general category Cf).
    static constexpr std::pair<char32_t, char32_t> kFormat[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& [first, last] : kFormat) {
        if (c >= first && c <= last) return true;
    }
    return false;
}

std::string code_point(char32_t c) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "U+%04X", static_cast<unsigned>(c));
    return digits;
}

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> c = platform::cp437::next_utf8(text, i);
        if (!c) {
            const auto b = static_cast<unsigned char>(text[i++]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else if (is_control_or_format(*c)) {
            out += "<" + code_point(*c) + ">";
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

void complain(std::ostream& err, std::string_view command, std::string_view text) {
    err << "scoreloom: " << command << ": " << text << '\n';
}

namespace {

sigset_t interrupt_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&set, sig);
    return set;
}

}  // namespace

InterruptsHeld::InterruptsHeld() : held_(interrupt_signals()) {
    pthread_sigmask(SIG_BLOCK, &held_, &before_);
}

InterruptsHeld::~InterruptsHeld() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

bool InterruptsHeld::pending() const {
    sigset_t waiting;
    if (sigpending(&waiting) != 0) return false;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (sigismember(&waiting, sig) != 1) continue;
        // A signal that is ignored (nohup) stays pending while held, but ends nothing.
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        return true;
    }
    return false;
}

}  // namespace scoreloom::cli

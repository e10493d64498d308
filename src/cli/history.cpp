// `scoreloom history` and `scoreloom restore`: their options, the history's rows, and the restore's
// steps from the change found to the class written.
#include "cli/history.hpp"

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <ostream>

#include "cli/cli.hpp"
#include "cli/folder_view.hpp"
#include "cli/interrupts.hpp"
#include "cli/refusal.hpp"
#include "cli/text.hpp"
#include "platform/disk.hpp"
#include "platform/folder_lock.hpp"
#include "record/class_diff.hpp"
#include "record/class_reader.hpp"
#include "record/class_record.hpp"
#include "record/class_scan.hpp"
#include "record/history.hpp"
#include "record/next_period.hpp"

namespace scoreloom::cli {

// Prints the recorded changes of a folder's classes, and writes one class back from them. Both
// commands parse their arguments first, where a UsageError ends in the usage line and kExitUsage,
// then work in a second try block that turns a Refusal or DiskFailure into a complaint and
// kExitFailed. history_command gathers rows and Problems from the FolderHistory and prints the
// rows before it complains. restore_command takes the folder lock, has the class files renumbered,
// and after that reads the history, finds the change and hands its content to write_restored.
const char* const kHistoryHelp =
    "  scoreloom history  every change recorded in the grade history, newest first:\n"
    "                     Id, When, Class, Subject, Change\n"
    "  scoreloom history N | --subject SUBJECT [--student NAME]\n"
    "                     the changes of class N (as list numbers it), or of the class\n"
    "                     of that subject, also one that is gone: Id, When, Student,\n"
    "                     Assignment, Was, Now, a line for each thing that changed;\n"
    "                     --student keeps that student's lines\n"
    "  scoreloom restore [--dry-run] ID\n"
    "                     brings back the class as it stood right after change ID: it\n"
    "                     replaces the class, or becomes the next class when the class\n"
    "                     is gone; refused while SCORELOOM runs in the folder.\n"
    "                     --dry-run says what it would do and changes nothing\n";

namespace {

constexpr const char* kHistoryUsage =
    "Usage: scoreloom history [N | --subject SUBJECT] [--student NAME]";
constexpr const char* kRestoreUsage = "Usage: scoreloom restore [--dry-run] ID";

struct UsageError {
    std::string problem;
};

// Takes decimal digits alone: "42" gives 4, then 4 * 10 + 2 = 42, while "", "+4" and "4 " give
// nothing. Zero passes, so the callers check for at least 1 themselves.
std::optional<long> whole_number(const std::string& s) {
    // Nine digits end at 999999999, which fits a 32-bit long and the cast to uint32_t that restore
    // makes of its Id.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string when(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time that has no calendar form is shown as its bare count of seconds.
    if (localtime_r(&t, &local) == nullptr) return std::to_string(seconds);
    // A four-digit year takes 19 characters and the closing null; the rest is room for longer
    // years.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string without_trailing_blanks(std::string_view s) {
    // "ART  " has its last non-blank at 2 and keeps 3 characters. For an empty or all-blank string
    // the search gives npos, and npos + 1 wraps to 0, so the result is empty.
    return std::string(s.substr(0, s.find_last_not_of(' ') + 1));
}

// What could not be read, said in one line: the first problem and how many more there are.
class Problems {
  public:
    void add(std::string problem) { list_.push_back(std::move(problem)); }
    // Adds a problem for each damaged stretch, so that every one counts among the "more problems"
    // of said().
    void damage_of(const record::ClassHistory& c) {
        for (const record::Damage& d : c.damage) {
            add(c.log_file + " is damaged at byte " + std::to_string(d.at) + " (" +
                std::to_string(d.length) + " bytes passed over)");
        }
    }
    bool any() const { return !list_.empty(); }
    // Needs at least one problem, since front() of an empty vector is undefined: callers ask any()
    // first. Three problems give the first one and "; and 2 more problems".
    std::string said() const {
        std::string s = list_.front();
        if (list_.size() > 1) {
            s += "; and " + std::to_string(list_.size() - 1) +
                 (list_.size() == 2 ? " more problem" : " more problems");
        }
        return s + "; what could be read is shown";
    }

  private:
    std::vector<std::string> list_;
};

// The Id is kept beside the finished line so that rows can be sorted without reading the text
// again.
struct Row {
    std::uint32_t id;
    std::string text;
};

std::string rows_text(std::string header, std::vector<Row> rows) {
    // Rows come in class by class and are put in one order by Id here. The sort must be stable:
    // one change can have several lines, and these keep the order in which they were added, so Ids
    // 3, 5, 5, 4 come out as 5, 5, 4, 3.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.id > b.id; });
    for (const Row& r : rows)
        header += r.text;
    return header;
}

// Names the log for a message about a change that cannot be read back, and mentions damage just
// when some was found in it.
std::string log_of(const record::ClassHistory& c) {
    return c.log_file + (c.damage.empty() ? "" : " is damaged");
}

// A line for each thing each change of the class changed.
void class_rows(const record::ClassHistory& c, const std::optional<std::string>& student,
                std::vector<Row>& rows, Problems& problems) {
    // The content that the previous entry left; empty where there was no class.
    std::optional<std::string> before;
    // Starts true because having no class before the first entry is a known state: the first
    // change is compared with nothing.
    bool before_known = true;
    // Each call compares with what the call before it stored, so the entries have to be visited in
    // order.
    c.each_content([&](std::size_t i, const std::optional<std::string>& content) {
        const record::Entry& e = c.entries[i];
        // Empty content has two meanings: the entry left no class, which is known, or its class
        // could not be rebuilt, which is not.
        const bool known = content || !e.has_class();
        // A change needs both its sides. If 5 of the changes 4, 5, 6, 7 is unreadable, 5 and 6 are
        // both reported, 6 for want of its "before", and 7 is compared with 6 again.
        if (!known || !before_known) {
            problems.add("change " + std::to_string(e.id) + " cannot be read back (" + log_of(c) +
                         ")");
        } else if (e.kind != record::ChangeKind::kMoved) {
            const std::string head = std::to_string(e.id) + "\t" + when(e.time) + "\t";
            for (const record::ChangedThing& t : record::changes_between(before, content)) {
                // Both sides are in stored form here, as history_command has put the name through
                // to_stored; as_shown is applied to the output alone.
                if (student && t.student != *student) continue;
                rows.push_back({e.id, head + as_shown(t.student) + "\t" + as_shown(t.assignment) +
                                          "\t" + as_shown(t.was) + "\t" + as_shown(t.now) + "\n"});
            }
        }
        // Done for moves and unreadable entries too, or the next change would be compared with a
        // state older than its own start.
        before = content;
        before_known = known;
    });
}

// Builds its rows from the entries' own fields without rebuilding any class, so the only problems
// it can report are damaged stretches of the logs.
int history_of_all(const record::FolderHistory& h, Problems& problems, std::ostream& out,
                   std::ostream& err) {
    std::vector<Row> rows;
    for (const record::ClassHistory& c : h.classes) {
        problems.damage_of(c);
        for (const record::Entry& e : c.entries) {
            // Moves give no row here, just as class_rows leaves them out.
            if (e.kind == record::ChangeKind::kMoved) continue;
            rows.push_back({e.id, std::to_string(e.id) + "\t" + when(e.time) + "\t" + e.file +
                                      "\t" + as_shown(e.subject) + "\t" + as_shown(e.words) +
                                      "\n"});
        }
    }
    const std::string text = rows_text("Id\tWhen\tClass\tSubject\tChange\n", std::move(rows));
    if (!write_out(out, text, err, "history", "the history")) return kExitFailed;
    if (!problems.any()) return kExitDone;
    complain(err, "history", problems.said());
    // The rows are already out, but the exit code still says that the history is incomplete.
    return kExitFailed;
}

// The classes whose history is asked for: class N as the folder numbers it, or every class of
// the subject.
std::vector<std::size_t> chosen_classes(platform::Disk& folder, const record::FolderHistory& h,
                                        const std::optional<long>& number,
                                        const std::optional<std::string>& subject) {
    // Holds positions in h.classes, not class numbers. Without a number the subject must be set,
    // which history_command has checked.
    std::vector<std::size_t> chosen;
    if (number) {
        const std::vector<ClassOnFile> on_file = classes_on_file(folder);
        const auto c = std::find_if(on_file.begin(), on_file.end(),
                                    [&](const ClassOnFile& f) { return f.number == *number; });
        if (c == on_file.end()) {
            throw Refusal{"", "there is no class " + std::to_string(*number) + " (" +
                                  std::to_string(on_file.size()) +
                                  (on_file.size() == 1 ? " class is" : " classes are") +
                                  " on file)"};
        }
        // A class on file that the history does not know leaves chosen empty. That is no refusal:
        // the command then prints the header row alone.
        if (const auto it = h.file_class.find(c->file); it != h.file_class.end()) {
            chosen.push_back(it->second);
        }
    } else {
        for (std::size_t k = 0; k < h.classes.size(); ++k) {
            const record::ClassHistory& c = h.classes[k];
            // last() needs an entry, hence the test for empty first. The subject compared is that
            // of the last entry, so a class whose subject was changed is found under its latest
            // one; several classes may match.
            if (!c.entries.empty() &&
                without_trailing_blanks(c.last().subject) == without_trailing_blanks(*subject)) {
                chosen.push_back(k);
            }
        }
        if (chosen.empty()) {
            throw Refusal{
                "", "no class of the subject " + quoted(as_shown(*subject)) + " is in the history"};
        }
    }
    return chosen;
}

}  // namespace

int history_command(const std::vector<std::string>& args, platform::Disk& folder, std::ostream& out,
                    std::ostream& err) {
    constexpr std::string_view kCommand = "history";
    std::optional<long> number;
    std::optional<std::string> subject;
    std::optional<std::string> student;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--subject" || a == "--student") {
                // The check keeps ++i inside args. The next argument is taken as it is, even one
                // that begins with a dash, and a repeated option keeps its last value. The
                // reference a still names the option after i moves on.
                if (i + 1 == args.size()) throw UsageError{a + " needs a value"};
                (a == "--subject" ? subject : student) = args[++i];
            } else if (!a.empty() && a[0] == '-') {
                throw UsageError{"unknown option " + quoted(a)};
            } else if (number) {
                throw UsageError{"takes one class number"};
            } else {
                // An empty argument also gets here, and is refused because whole_number gives
                // nothing for it.
                number = whole_number(a);
                if (!number || *number < 1) {
                    throw UsageError{quoted(a) + " is not the number of a class"};
                }
            }
        }
        if (number && subject) throw UsageError{"takes N or --subject, not both"};
        if (student && !number && !subject) throw UsageError{"--student needs N or --subject"};
    } catch (const UsageError& e) {
        complain(err, kCommand, e.problem);
        err << kHistoryUsage << "\n";
        return kExitUsage;
    }

    try {
        // Converted before any lookup, since the names and subjects they are compared with are in
        // stored form. A Refusal thrown here is caught below like the others.
        if (student) *student = to_stored(*student, "the name", record::kNameLength, "");
        if (subject) *subject = to_stored(*subject, "the subject", record::kSubjectLength, "");
        const record::FolderHistory h = record::read_history(folder);
        Problems problems;
        if (!number && !subject) return history_of_all(h, problems, out, err);

        const std::vector<std::size_t> chosen = chosen_classes(folder, h, number, subject);
        std::vector<Row> rows;
        for (std::size_t k : chosen) {
            problems.damage_of(h.classes[k]);
            class_rows(h.classes[k], student, rows, problems);
        }
        const std::string text =
            rows_text("Id\tWhen\tStudent\tAssignment\tWas\tNow\n", std::move(rows));
        if (!write_out(out, text, err, kCommand, "the history")) return kExitFailed;
        if (!problems.any()) return kExitDone;
        complain(err, kCommand, problems.said());
        return kExitFailed;
    } catch (const Refusal& r) {
        complain(err, kCommand, r.problem);
        return kExitFailed;
    } catch (const platform::DiskFailure& f) {
        complain(err, kCommand,
                 "the history cannot be read (" + record::failure_in_words(f, f.name, 0) + ")");
        return kExitFailed;
    }
}

// ---- restore ------------------------------------------------------------------------------

namespace {

std::string in_words(const platform::DiskFailure& f) {
    return record::failure_in_words(f, f.name.empty() ? std::string("a file") : f.name, 0);
}

// The classes of the folder as the next start-up numbers them, the files renamed on this disk.
int classes_listed(platform::Disk& disk) {
    int count = 0;
    try {
        // The renames land on the disk given: a FolderView keeps them in memory, while the real
        // disk changes its files. The callback is used just to count the classes.
        record::renumber_class_files(disk, [&](const std::string&) { ++count; });
    } catch (const platform::DiskFailure& f) {
        disk.discard();
        throw Refusal{"", "the class files on file cannot be listed (" + in_words(f) + ")"};
    }
    return count;
}

bool there(platform::Disk& disk, const std::string& name) {
    try {
        disk.probe(name);
        return true;
    } catch (const platform::DiskFailure& f) {
        // Only "not found" counts as absent. Any other failure refuses the restore, so that a
        // folder that cannot be looked at is not taken for one without the file.
        if (f.code == platform::code::kFileNotFound) return false;
        throw Refusal{"", "the folder cannot be looked at (" + in_words(f) + ")"};
    }
}

// Where a restore puts the class: the file its class has now, or the next class's file.
struct Target {
    std::string file;
    // Chooses the wording of the messages and whether write_restored creates the file exclusively.
    bool replaces = false;
};

Target target_of(const record::FolderHistory& h, std::size_t class_index, int listed) {
    // file_class leads from file to class, so the file of a class is found by going through it. A
    // class that no file leads to is gone.
    for (const auto& [file, k] : h.file_class) {
        if (k == class_index) return {file, true};
    }
    // Checked after the search, so a class that still has its file can be replaced even in a full
    // folder.
    if (listed >= record::kMaxClasses) {
        throw Refusal{"",
                      "the class is gone and 17 classes are on file already, the most a "
                      "folder holds"};
    }
    // With 4 classes listed the class goes into the file of class 5. This counts on the scan
    // having numbered the files without gaps.
    return {record::class_file_name(listed + 1), false};
}

// Writes the class back, over its file or as a new one, its change recorded first.
void write_restored(platform::Disk& disk, const Target& target, const std::string& content, long id,
                    std::uint32_t log) {
    record::ClassChange restored;
    restored.kind = record::ChangeKind::kRestored;
    restored.file = target.file;
    restored.after = content;
    restored.words = "restored from " + std::to_string(id);
    // The entry goes into the log that the class already has, so its history continues there.
    restored.log = log;
    // Declared outside the try block because commit() must wait until the class file is closed; on
    // a failure the throw passes it by.
    record::HistoryRecording recording(disk, disk);
    try {
        recording.record({restored});
        // A new class is created exclusively, so a file that already has the name makes this fail
        // instead of being overwritten.
        disk.create(target.file, !target.replaces);
        disk.write(content);
        disk.close();
    } catch (const platform::DiskFailure& f) {
        // Drops the unfinished file, on which the message's claim that the target is unchanged or
        // not made depends.
        disk.discard();
        throw Refusal{"", "the class could not be restored (" + in_words(f) + "); " + target.file +
                              (target.replaces ? " is as it was" : " was not made")};
    }
    recording.commit();
}

}  // namespace

int restore_command(const std::vector<std::string>& args, const std::string& folder,
                    platform::Disk& disk, std::ostream& out, std::ostream& err) {
    constexpr std::string_view kCommand = "restore";
    bool dry_run = false;
    std::optional<long> id;
    try {
        for (const std::string& a : args) {
            if (a == "--dry-run") {
                dry_run = true;
            } else if (!a.empty() && a[0] == '-') {
                throw UsageError{"unknown option " + quoted(a)};
            } else if (id) {
                throw UsageError{"takes one change"};
            } else {
                id = whole_number(a);
                if (!id || *id < 1) throw UsageError{quoted(a) + " is not the Id of a change"};
            }
        }
        if (!id) throw UsageError{"ID is needed: the Id of a change, as history shows it"};
    } catch (const UsageError& e) {
        complain(err, kCommand, e.problem);
        err << kRestoreUsage << "\n";
        return kExitUsage;
    }

    try {
        // Held until this try block ends, so it covers the scan, the reading of the history and
        // the writing.
        const platform::FolderLock lock(folder);
        if (lock.taken()) throw Refusal{"", platform::folder_taken_message(folder)};
        // Asked before the scan, so that this refusal comes while no class file has been renamed
        // yet.
        if (there(disk, record::kSetUpMark)) {
            throw Refusal{"",
                          "the next marking period's set-up is still to be finished: start "
                          "SCORELOOM in the folder once first"};
        }
        const std::string change = "change " + std::to_string(*id);
        // A dry run looks at the folder as the scan would leave it, changing nothing; the real
        // one renumbers as the next start-up would, with interrupts held back until the class is
        // written and reported.
        FolderView view(disk);
        // Stays empty in a dry run. Otherwise it lasts to the end of the try block, through the
        // refusals as well.
        std::optional<InterruptsHeld> held;
        if (!dry_run) held.emplace();
        platform::Disk& d = dry_run ? static_cast<platform::Disk&>(view) : disk;
        const int listed = classes_listed(d);
        // Read after the scan and from the same disk, so that file_class and the count in listed
        // describe the same set of file names.
        const record::FolderHistory h = record::read_history(d);
        // The Id is between 1 and 999999999 here, so the cast loses nothing. The result pairs the
        // class's position with the entry's position in it.
        const auto found = h.find(static_cast<std::uint32_t>(*id));
        if (!found) throw Refusal{"", "there is no " + change + " in the history"};
        const record::ClassHistory& c = h.classes[found->first];
        const record::Entry& e = c.entries[found->second];
        if (!e.has_class()) {
            throw Refusal{"", change + " left no class (" + as_shown(e.words) +
                                  "): restore the change before it"};
        }
        const std::optional<std::string> content = c.content(found->second);
        // The entry says that it left a class, yet its content may still be impossible to rebuild.
        if (!content) {
            throw Refusal{"", change + " cannot be read back (" + log_of(c) + ")"};
        }
        // Worked out before the dry run returns, so that a full folder is refused there too.
        const Target target = target_of(h, found->first, listed);
        const std::string what =
            as_shown(e.subject) + " as it stood after " + change + " (" + when(e.time) + ")";
        if (dry_run) {
            out << target.file << (target.replaces ? " would be replaced by " : " would hold ")
                << what << " (a dry run: nothing is written)\n";
            return kExitDone;
        }
        write_restored(disk, target, *content, *id, c.log);
        // endl flushes the report while interrupts are still held back.
        out << "Restored " << target.file << ": " << what << std::endl;
        return kExitDone;
    } catch (const Refusal& r) {
        complain(err, kCommand, r.problem);
        return kExitFailed;
    } catch (const platform::DiskFailure& f) {
        // The helpers that look for the mark, list the classes and write the class turn their own
        // disk failures into a Refusal, so this wording is left for reading the history.
        complain(err, kCommand, "the history cannot be read (" + in_words(f) + ")");
        return kExitFailed;
    }
}

}  // namespace scoreloom::cli

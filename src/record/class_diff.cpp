// Comparing two contents of a class file: students and assignments followed through the change,
// grade by grade.
#include "record/class_diff.hpp"

#include <algorithm>

#include "platform/disk.hpp"
#include "record/class_file.hpp"

namespace scoreloom::record {

namespace {

// The lines of a content, ended as the disk ends them (CR LF, CR or LF).
class ContentLines final : public LineSource {
  public:
    // The content is viewed, not copied, so the caller must keep it alive while lines are read.
    explicit ContentLines(std::string_view content) : rest_(content) {}
    bool next(const std::function<void(std::string_view)>& parse) override {
        // A content that ends in a line end gives no extra empty line: once nothing is left, the
        // next call throws, as reading past the end of a file.
        if (rest_.empty()) {
            throw platform::DiskFailure(platform::code::kInputPastEnd, platform::DiskOp::kReadLine,
                                        "");
        }
        // Without a further line end the search gives npos, and min turns that into the length of
        // the rest, so a last line without an end is still handed over.
        const std::size_t end = std::min(rest_.find_first_of("\r\n"), rest_.size());
        const std::string_view line = rest_.substr(0, end);
        std::size_t skip = end;
        if (end < rest_.size()) {
            skip = end + 1;
            // CR LF counts as one end. "A\r\n\r\nB" gives "A", an empty line and "B"; without this
            // step an empty line would follow each text.
            if (rest_[end] == '\r' && skip < rest_.size() && rest_[skip] == '\n') ++skip;
        }
        // The rest moves on before the parser runs, so a line the parser refuses by throwing is
        // already consumed.
        rest_.remove_prefix(skip);
        parse(line);
        return true;
    }

  private:
    std::string_view rest_;
};

// The positions of a and b (from 0) that stay paired through the change: the longest common
// run, by equality of the items.
template <class T, class Same>
std::vector<std::pair<int, int>> longest_run(const std::vector<T>& a, const std::vector<T>& b,
                                             Same same) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    // len[i][j] is the length of the longest run shared by a from i on and b from j on. The extra
    // row and column of zeros stand for an exhausted list, which is why both loops fill the table
    // from the end.
    std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            len[i][j] =
                same(a[i], b[j]) ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
        }
    }
    std::vector<std::pair<int, int>> pairs;
    std::size_t i = 0;
    std::size_t j = 0;
    // Walks the table forwards and takes a pair whenever the items are equal, else drops the item
    // whose loss keeps the longer run; on a tie the old item goes. [A, B, C] against [A, C] gives
    // the pairs (0,0) and (2,1).
    while (i < n && j < m) {
        if (same(a[i], b[j])) {
            pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
            ++i;
            ++j;
        } else if (len[i + 1][j] >= len[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

// One position of the alignment of two lists: the old position, the new one, or both (-1: not
// there).
struct Aligned {
    int was = -1;
    int now = -1;
};

// The lists aligned: the pairs of the longest run, and between two of them the old items and
// the new ones that stand in the same gap, paired one to one as far as they go (a rename), the
// rest deleted or added.
template <class T, class Same>
std::vector<Aligned> align(const std::vector<T>& a, const std::vector<T>& b, Same same) {
    std::vector<std::pair<int, int>> pairs = longest_run(a, b, same);
    // An end pair one past both lists makes the loop below also empty the gap after the last real
    // pair.
    pairs.emplace_back(static_cast<int>(a.size()), static_cast<int>(b.size()));
    std::vector<Aligned> out;
    int i = 0;
    int j = 0;
    for (const auto& [pi, pj] : pairs) {
        // Items left in the same gap are paired first. [A, B, C] to [A, X, C] gives {1, 1} for B
        // and X, a rename, while [A, B, C] to [A, C] gives {1, -1}, a deletion.
        while (i < pi && j < pj)
            out.push_back({i++, j++});
        while (i < pi)
            out.push_back({i++, -1});
        while (j < pj)
            out.push_back({-1, j++});
        // The end pair names no item, so it is kept out of the result; a real pair always has pi
        // below the size of a.
        if (pi < static_cast<int>(a.size())) out.push_back({i++, j++});
    }
    return out;
}

std::vector<std::string> names_of(const ClassRecord& r) {
    std::vector<std::string> names;
    for (int j = 1; j <= r.student_count; ++j)
        names.push_back(r.name(j));
    return names;
}

std::vector<Assignment> assignments_of(const ClassRecord& r) {
    std::vector<Assignment> list;
    for (int i = 1; i <= r.assignment_count; ++i)
        list.push_back(r.assignment(i));
    return list;
}

// All three fields must agree for an assignment to anchor the alignment. One with only its weight
// altered is paired through its gap instead and so shows as changed.
bool same_assignment(const Assignment& x, const Assignment& y) {
    return x.date == y.date && x.description == y.description && x.weight == y.weight;
}

// Positions from the alignment start at 0 and the record's at 1, hence the + 1; an empty name at
// position 2 reads "STUDENT 3".
std::string student_words(const ClassRecord& r, int position) {
    const std::string& name = r.name(position + 1);
    return name.empty() ? "STUDENT " + std::to_string(position + 1) : name;
}

std::string assignment_with_weight(const ClassRecord& r, int position) {
    const Assignment& a = r.assignment(position + 1);
    return assignment_words(a, position + 1) + " weight " + std::to_string(a.weight);
}

std::string counted(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Never fails on a bad content: a refused line or an early end stops the reading, and the fields
// filled until then are returned.
ClassRecord class_of_content(std::string_view content) {
    ClassRecord record;
    ContentLines lines(content);
    try {
        read_class(lines, record, [] {});
    } catch (const platform::DiskFailure&) {
        // What was read stays: the counts are kept to what was really read (see below).
    }
    // The callers loop up to these counts through name, assignment and grade, so both are held
    // within the record's limits.
    record.student_count = std::clamp(record.student_count, 0, kMaxStudents);
    record.assignment_count = std::clamp(record.assignment_count, 0, kMaxAssignments);
    return record;
}

// Values at or below kExcused all give "EX", so changes_between, which compares these words, sees
// no change between two of them.
std::string grade_words(long grade) {
    return grade <= kExcused ? std::string("EX") : std::to_string(grade);
}

// Unlike in the helpers above, position counts from 1 here. It is used only when both description
// and date are empty.
std::string assignment_words(const Assignment& a, int position) {
    if (a.description.empty() && a.date.empty()) return "ASSIGNMENT " + std::to_string(position);
    if (a.date.empty()) return a.description;
    if (a.description.empty()) return "(" + a.date + ")";
    return a.description + " (" + a.date + ")";
}

// Reads both contents into records, aligns students and assignments separately, then compares
// grades where the two alignments cross. The order in which entries are pushed is the order the
// caller gets.
std::vector<ChangedThing> changes_between(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after) {
    using What = ChangedThing::What;
    using How = ChangedThing::How;
    const ClassRecord was = before ? class_of_content(*before) : ClassRecord{};
    const ClassRecord now = after ? class_of_content(*after) : ClassRecord{};
    std::vector<ChangedThing> out;
    // The second test reports a class that appears or vanishes even when its subject is empty;
    // with both contents absent neither test holds.
    if (was.subject != now.subject || before.has_value() != after.has_value()) {
        out.push_back({What::kSubject,
                       !before ? How::kAdded : (!after ? How::kDeleted : How::kChanged), "", "",
                       was.subject, now.subject});
    }
    const std::vector<Aligned> students =
        align(names_of(was), names_of(now), [](const auto& x, const auto& y) { return x == y; });
    const std::vector<Aligned> tasks =
        align(assignments_of(was), assignments_of(now), same_assignment);

    for (const Aligned& s : students) {
        // A pair can come from a gap as well as from the longest run, so the names are compared
        // again: equal means unchanged, different means renamed.
        if (s.was >= 0 && s.now >= 0 && was.name(s.was + 1) == now.name(s.now + 1)) continue;
        ChangedThing c{What::kStudent, How::kChanged, "", "", "", ""};
        if (s.was >= 0) c.was = was.name(s.was + 1);
        if (s.now >= 0) c.now = now.name(s.now + 1);
        c.how = s.was < 0 ? How::kAdded : (s.now < 0 ? How::kDeleted : How::kChanged);
        c.student = s.now >= 0 ? student_words(now, s.now) : student_words(was, s.was);
        out.push_back(c);
    }
    for (const Aligned& t : tasks) {
        if (t.was >= 0 && t.now >= 0 &&
            same_assignment(was.assignment(t.was + 1), now.assignment(t.now + 1))) {
            continue;
        }
        ChangedThing c{What::kAssignment, How::kChanged, "", "", "", ""};
        if (t.was >= 0) c.was = assignment_with_weight(was, t.was);
        if (t.now >= 0) c.now = assignment_with_weight(now, t.now);
        c.how = t.was < 0 ? How::kAdded : (t.now < 0 ? How::kDeleted : How::kChanged);
        c.assignment = t.now >= 0 ? assignment_words(now.assignment(t.now + 1), t.now + 1)
                                  : assignment_words(was.assignment(t.was + 1), t.was + 1);
        out.push_back(c);
    }
    for (const Aligned& s : students) {
        for (const Aligned& t : tasks) {
            // A grade existed only where both its student and its assignment did. For a deleted
            // student and an added assignment neither side holds, and the crossing is skipped.
            const bool had = s.was >= 0 && t.was >= 0;
            const bool has = s.now >= 0 && t.now >= 0;
            if (!had && !has) continue;
            ChangedThing c{What::kGrade, How::kChanged, "", "", "", ""};
            if (had) c.was = grade_words(was.grade(t.was + 1, s.was + 1));
            if (has) c.now = grade_words(now.grade(t.now + 1, s.now + 1));
            // Only grades present on both sides can be unchanged; one that came or went is
            // reported whatever its value, 0 included.
            if (had && has && c.was == c.now) continue;
            c.how = !had ? How::kAdded : (!has ? How::kDeleted : How::kChanged);
            c.student = s.now >= 0 ? student_words(now, s.now) : student_words(was, s.was);
            c.assignment = t.now >= 0 ? assignment_words(now.assignment(t.now + 1), t.now + 1)
                                      : assignment_words(was.assignment(t.was + 1), t.was + 1);
            out.push_back(c);
        }
    }
    return out;
}

// Puts the parts in a fixed order: changed grades, assignments, students, subject. Grades that
// came or went with a student or an assignment are not counted, since that student or assignment
// already has its own part.
std::string summary_of(const std::vector<ChangedThing>& changes) {
    using What = ChangedThing::What;
    using How = ChangedThing::How;
    auto select = [&](What what, How how) {
        std::vector<const ChangedThing*> found;
        for (const ChangedThing& c : changes) {
            // The pointers refer into changes, which stays untouched until the summary is built.
            if (c.what == what && c.how == how) found.push_back(&c);
        }
        return found;
    };
    std::vector<std::string> parts;
    const auto grades = select(What::kGrade, How::kChanged);
    if (!grades.empty()) parts.push_back(counted(grades.size(), "grade changed", "grades changed"));
    struct Group {
        What what;
        How how;
        const char* verb;
    };
    const Group groups[] = {
        {What::kAssignment, How::kAdded, "added"},
        {What::kAssignment, How::kChanged, "changed"},
        {What::kAssignment, How::kDeleted, "deleted"},
        {What::kStudent, How::kAdded, "added"},
        {What::kStudent, How::kChanged, "renamed"},
        {What::kStudent, How::kDeleted, "deleted"},
    };
    for (const Group& g : groups) {
        const auto found = select(g.what, g.how);
        if (found.empty()) continue;
        const bool student = g.what == What::kStudent;
        std::string part;
        // Several things of a group are only counted, as "2 students added"; a single one is
        // named.
        if (found.size() > 1) {
            part = counted(found.size(), student ? "student" : "assignment",
                           student ? "students" : "assignments");
        } else if (student && g.how == How::kChanged) {
            part = "student " + found[0]->was + " renamed " + found[0]->now;
        } else {
            part =
                (student ? "student " : "") + (student ? found[0]->student : found[0]->assignment);
        }
        // The text for a single renamed student already holds its verb, so only the other parts
        // get g.verb: "student A renamed B", but "QUIZ 2 added".
        parts.push_back(
            found.size() == 1 && student && g.how == How::kChanged ? part : part + " " + g.verb);
    }
    for (const ChangedThing& c : changes) {
        if (c.what == What::kSubject && c.how == How::kChanged) {
            parts.push_back("subject " + c.was + " renamed " + c.now);
        }
    }
    if (parts.empty()) return "no change";
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += ", ";
        out += p;
    }
    return out;
}

}  // namespace scoreloom::record

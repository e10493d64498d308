// The grade history's store: entries recorded before a change and read back after it, landed or
// not, through renumbering, past damage and a cut-short end; its packing and its account of what
// changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "record/class_diff.hpp"
#include "record/class_file.hpp"
#include "record/history.hpp"
#include "record/history_codec.hpp"
#include "record_fixtures.hpp"
#include "support/harness.hpp"

namespace scoreloom::record {
namespace {

using fixtures::Folder;

// The example class with the grade of BAKER, MARY on QUIZ 1 set.
std::string with_quiz_grade(long grade) {
    // The first index is the assignment and the second the student, both counted from 1. The
    // example class holds 78 here, so with_quiz_grade(78) gives the example file itself.
    ClassRecord r = testing::example_class();
    r.grade(2, 2) = grade;
    return format_class(r);
}

// Each test gets a folder and a clock of its own. The helpers play the part of the program: they
// record a change, alter the class file and commit, and by leaving out one of the last two steps
// they stand for a crash at that point.
class HistoryStore : public ::testing::Test {
  protected:
    // One operation: its entries recorded, then the class files changed as it changes them
    // (write), then the commit; the ids of its entries.
    std::vector<std::uint32_t> change(const std::vector<ClassChange>& changes,
                                      const std::function<void()>& write, bool commit = true) {
        // The clock moves on by one at each reading, which gives the entries times that a test can
        // predict: the first reading is 1001.
        HistoryRecording h(folder.disk(), folder.disk(), [this] { return ++clock; });
        // Recording comes before the write because it compares the class file as it stands with
        // the last entry of its log. After the write, the content from before the change would no
        // longer be there to be found.
        h.record(changes);
        if (write) write();
        // The commit adds the mark that the change landed, so it has to follow the write. With
        // commit false the entry stays in the log without its mark.
        if (commit) h.commit();
        return h.ids();
    }
    // A save of the file with the content, written as the save writes it.
    std::vector<std::uint32_t> save(const std::string& file, const std::string& after,
                                    bool lands = true, bool commit = true) {
        // With lands false the write step does nothing and the class file keeps its old content.
        // If commit is false as well, this is a save that stopped between its log entry and its
        // class file.
        return change(
            {saving(file, after)},
            [&] {
                if (lands) folder.put(file, after);
            },
            commit);
    }
    // An empty after stands for a class whose file goes away, as in a deletion. The fields
    // moved_to and new_class keep their defaults, and the tests that need them set them
    // afterwards.
    static ClassChange saving(const std::string& file, const std::optional<std::string>& after,
                              ChangeKind kind = ChangeKind::kSaved) {
        ClassChange c;
        c.kind = kind;
        c.file = file;
        c.after = after;
        return c;
    }
    static std::vector<std::string> words(const ClassHistory& c) {
        std::vector<std::string> out;
        for (const Entry& e : c.entries)
            out.push_back(e.words);
        return out;
    }
    std::uint64_t size(const std::string& name) {
        return std::filesystem::file_size(folder.dir() / name);
    }
    // The length has to lie below the present size to cut anything, since resize_file fills a file
    // with zeros when the length is greater.
    void cut(const std::string& name, std::uint64_t length) {
        std::filesystem::resize_file(folder.dir() / name, length);
    }
    // The mask is not zero, so the byte surely changes, while the length of the file stays the
    // same. The position must lie inside the file.
    void flip(const std::string& name, std::uint64_t at) {
        std::string bytes = folder.bytes(name);
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        folder.put(name, bytes);
    }

    Folder folder;
    std::int64_t clock = 1000;
};

TEST_F(HistoryStore, AFileNotSeenIsFoundFirstThenEachSaveFollowsWithItsContentByteForByte) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    // The id is 2 although this is the first save: the history had not seen the file and gave id 1
    // to a found entry holding the content before the change. That entry is not among the ids
    // returned.
    EXPECT_EQ(save("CLASS01.DAT", with_quiz_grade(87)), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(save("CLASS01.DAT", with_quiz_grade(91)), (std::vector<std::uint32_t>{3}));
    const FolderHistory h = read_history(folder.disk());
    ASSERT_EQ(h.classes.size(), 1u);
    const ClassHistory& c = h.classes[0];
    EXPECT_EQ(c.log_file, "HISTORY/000001.LOG");
    EXPECT_EQ(words(c), (std::vector<std::string>{"found on file", "saved: 1 grade changed",
                                                  "saved: 1 grade changed"}));
    EXPECT_EQ(c.content(0), testing::example_class_file());
    EXPECT_EQ(c.content(1), with_quiz_grade(87));
    EXPECT_EQ(c.content(2), with_quiz_grade(91));
    // A recording reads the clock once. The found entry of the first save has 1001 and the second
    // save has 1002; a reading for each entry would have put the second save at 1003 or later.
    EXPECT_EQ(c.entries[0].time, 1001);
    EXPECT_EQ(c.entries[2].time, 1002);
    EXPECT_EQ(c.entries[2].subject, "ALGEBRA I");
    EXPECT_EQ(c.entries[2].file, "CLASS01.DAT");
    EXPECT_TRUE(c.damage.empty());
    EXPECT_EQ(h.file_class.at("CLASS01.DAT"), 0u);
}

TEST_F(HistoryStore, AnEntryStandsOnlyOnceItsClassFileHoldsIt) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    save("CLASS01.DAT", with_quiz_grade(87));
    const std::uint64_t landed_end = size("HISTORY/000001.LOG");
    // Recorded and flushed, and the save never got to the class file: not in the history.
    save("CLASS01.DAT", with_quiz_grade(60), false, false);
    // The log did grow, so the entry of 60 is in its bytes. The reading leaves it out because it
    // has no mark and the class file still holds 87.
    EXPECT_GT(size("HISTORY/000001.LOG"), landed_end);
    FolderHistory h = read_history(folder.disk());
    ASSERT_EQ(h.classes.size(), 1u);
    EXPECT_EQ(h.classes[0].entries.size(), 2u);
    EXPECT_EQ(h.classes[0].content(1), with_quiz_grade(87));
    // The class file got there, the mark did not: it stands by the file's content.
    folder.put("CLASS01.DAT", with_quiz_grade(60));
    // The log is the same as at the last reading and only the class file differs. Now that it
    // holds the content of the unmarked entry, that entry counts and the history goes from two
    // entries to three.
    h = read_history(folder.disk());
    EXPECT_EQ(h.classes[0].entries.size(), 3u);
    EXPECT_EQ(h.classes[0].content(2), with_quiz_grade(60));
}

TEST_F(HistoryStore, AChangeThatDidNotLandIsWrittenOverByTheNext) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    save("CLASS01.DAT", with_quiz_grade(87));
    const std::uint64_t landed_end = size("HISTORY/000001.LOG");
    save("CLASS01.DAT", with_quiz_grade(60), false, false);
    // The next save finds the class as the last landed entry says: no found entry, and the
    // entry that did not land is gone. Its id is never given again.
    EXPECT_EQ(save("CLASS01.DAT", with_quiz_grade(70)), (std::vector<std::uint32_t>{4}));
    const FolderHistory h = read_history(folder.disk());
    // Found, 87 and 70. The entry of 60 had id 3, and the save of 70 got id 4 although it took the
    // place of that entry in the log.
    ASSERT_EQ(h.classes[0].entries.size(), 3u);
    EXPECT_EQ(h.classes[0].content(2), with_quiz_grade(70));
    EXPECT_EQ(h.classes[0].entries[2].words, "saved: 1 grade changed");
    EXPECT_GT(size("HISTORY/000001.LOG"), landed_end);
}

TEST_F(HistoryStore, AClassChangedByHandIsFoundAgainBeforeTheNextChange) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    save("CLASS01.DAT", with_quiz_grade(87));
    // The backup's copy of the class put back by hand: the very content before the save.
    folder.put("CLASS01.DAT", testing::example_class_file());
    // The last entry says 87 but the file holds the example content with 78, so the recording
    // first adds a found entry and then the save. Without it the step from 87 to 90 would hide
    // that the file had been put back.
    save("CLASS01.DAT", with_quiz_grade(90));
    const FolderHistory h = read_history(folder.disk());
    EXPECT_EQ(words(h.classes[0]),
              (std::vector<std::string>{"found on file", "saved: 1 grade changed", "found on file",
                                        "saved: 1 grade changed"}));
    // The same content as entry 0, kept a second time: a return to an earlier state is an entry of
    // its own.
    EXPECT_EQ(h.classes[0].content(2), testing::example_class_file());
}

TEST_F(HistoryStore, AClassFollowsItsFileThroughTheRenumberingAndEachClassHasItsOwnLog) {
    folder.put("CLASS01.DAT", testing::class_file("ART", {"A"}));
    folder.put("CLASS02.DAT", testing::example_class_file());
    save("CLASS01.DAT", testing::class_file("ART", {"A", "B"}));
    save("CLASS02.DAT", with_quiz_grade(87));
    // Deleting class 1: its file goes, class 2 takes the name CLASS01.DAT.
    ClassChange deleted = saving("CLASS01.DAT", std::nullopt, ChangeKind::kDeleted);
    // The content after the move is the one the class had before it; only the name changes. The
    // deletion and the move go into one recording because they are one operation on the folder.
    ClassChange moved = saving("CLASS02.DAT", with_quiz_grade(87), ChangeKind::kMoved);
    moved.moved_to = "CLASS01.DAT";
    // The old CLASS01.DAT goes first to free the name that class 2 then takes.
    change({deleted, moved}, [&] {
        std::filesystem::remove(folder.dir() / "CLASS01.DAT");
        std::filesystem::rename(folder.dir() / "CLASS02.DAT", folder.dir() / "CLASS01.DAT");
    });
    save("CLASS01.DAT", with_quiz_grade(91));
    const FolderHistory h = read_history(folder.disk());
    ASSERT_EQ(h.classes.size(), 2u);
    EXPECT_EQ(
        words(h.classes[0]),
        (std::vector<std::string>{"found on file", "saved: student B added", "class deleted"}));
    EXPECT_EQ(words(h.classes[1]),
              (std::vector<std::string>{"found on file", "saved: 1 grade changed",
                                        "renumbered from CLASS02.DAT", "saved: 1 grade changed"}));
    // The last entry of a deleted class holds no content, yet it still carries the subject ART, so
    // the class can be named in a list after its file is gone.
    EXPECT_FALSE(h.classes[0].entries.back().has_class());
    EXPECT_EQ(h.classes[0].entries.back().subject, "ART");
    // The name now leads to the second class (index 1), whose log came along with it, and not to
    // the deleted class that had the name before.
    EXPECT_EQ(h.file_class.at("CLASS01.DAT"), 1u);
    EXPECT_EQ(h.classes[1].content(3), with_quiz_grade(91));
    // The start-up scan moves a file without the history: its content finds its class.
    std::filesystem::rename(folder.dir() / "CLASS01.DAT", folder.dir() / "CLASS03.DAT");
    // The last entry for this content names CLASS01.DAT. The class count staying at 2 shows that
    // the save under the new name went on in the old log and did not start a third.
    save("CLASS03.DAT", with_quiz_grade(50));
    const FolderHistory moved_by_scan = read_history(folder.disk());
    EXPECT_EQ(moved_by_scan.classes.size(), 2u);
    EXPECT_EQ(moved_by_scan.classes[1].entries.back().file, "CLASS03.DAT");
    EXPECT_EQ(moved_by_scan.classes[1].entries.back().words, "saved: 1 grade changed");
}

TEST_F(HistoryStore, ANewClassTakesALogOfItsOwnEvenUnderTheNameOfAClassThatWent) {
    folder.put("CLASS01.DAT", testing::class_file("ART", {"A"}));
    save("CLASS01.DAT", testing::class_file("ART", {"A", "B"}));
    change({saving("CLASS01.DAT", std::nullopt, ChangeKind::kErased)},
           [&] { std::filesystem::remove(folder.dir() / "CLASS01.DAT"); });
    ClassChange made =
        saving("CLASS01.DAT", testing::class_file("MUSIC", {"C"}), ChangeKind::kNewClass);
    // Marks the class as a new one, so that it does not carry on the log of the erased class that
    // had the same file name. Its log then begins with "new class", without a found entry.
    made.new_class = true;
    change({made}, [&] { folder.put("CLASS01.DAT", testing::class_file("MUSIC", {"C"})); });
    const FolderHistory h = read_history(folder.disk());
    ASSERT_EQ(h.classes.size(), 2u);
    EXPECT_EQ(words(h.classes[0]).back(), "erased");
    EXPECT_EQ(words(h.classes[1]), (std::vector<std::string>{"new class"}));
    EXPECT_EQ(h.file_class.at("CLASS01.DAT"), 1u);
    // The ids run on through the folder: found 1, saved 2, erased 3, new class 4. Id 3 therefore
    // leads to the first class, index 0.
    ASSERT_TRUE(h.find(3));
    EXPECT_EQ(h.find(3)->first, 0u);
}

TEST_F(HistoryStore, ADamagedLogIsReadPastItsDamageWhichIsLocatedAndSavingGoesOn) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    save("CLASS01.DAT", with_quiz_grade(87));
    // The end of the log after two entries and the mark, which is where the third entry begins.
    // The size taken after the next save gives the end of that entry together with its own mark.
    const std::uint64_t first_two = size("HISTORY/000001.LOG");
    save("CLASS01.DAT", with_quiz_grade(88));
    const std::uint64_t three = size("HISTORY/000001.LOG");
    // This entry has id 4 and is packed against entry 3, the one damaged below. It can still be
    // read as an entry, but its content cannot be rebuilt.
    save("CLASS01.DAT", with_quiz_grade(89));
    // One byte changed by hand in the third entry (a delta: the fourth builds on it).
    flip("HISTORY/000001.LOG", first_two + 30);
    save("CLASS01.DAT", with_quiz_grade(90));
    const FolderHistory h = read_history(folder.disk());
    ASSERT_EQ(h.classes.size(), 1u);
    const ClassHistory& c = h.classes[0];
    ASSERT_EQ(c.damage.size(), 1u);
    EXPECT_EQ(c.damage[0].at, first_two);
    // The entry only: the mark after it is whole and read again.
    EXPECT_EQ(c.damage[0].length, three - first_two - encode_commit(3).size());
    // The entry of 88 is lost; the one of 89 builds on it and cannot be unpacked, so the save
    // after the damage could not see its class in the history and found it first.
    EXPECT_EQ(words(c), (std::vector<std::string>{"found on file", "saved: 1 grade changed",
                                                  "saved: 1 grade changed", "found on file",
                                                  "saved: 1 grade changed"}));
    EXPECT_EQ(c.content(1), with_quiz_grade(87));
    // The entry of 89 is listed, but its base is lost, so it has no content. The found entry after
    // it holds 89 again, and from there the contents can be read.
    EXPECT_FALSE(c.content(2));
    EXPECT_EQ(c.content(3), with_quiz_grade(89));
    EXPECT_EQ(c.content(4), with_quiz_grade(90));
}

// Damage in the middle of a log is reported, but an unfinished entry at its end is what a stopped
// append leaves behind. It is passed over, and the next recording writes from the end of the last
// landed entry.
TEST_F(HistoryStore, AnEndCutShortIsNoDamageAndTheNextEntryTakesItsPlace) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    save("CLASS01.DAT", with_quiz_grade(87));
    const std::uint64_t landed_end = size("HISTORY/000001.LOG");
    save("CLASS01.DAT", with_quiz_grade(60), false, false);
    // The append stopped by a crash part-way through its entry.
    cut("HISTORY/000001.LOG", landed_end + 25);
    FolderHistory h = read_history(folder.disk());
    EXPECT_TRUE(h.classes[0].damage.empty());
    EXPECT_EQ(h.classes[0].entries.size(), 2u);
    save("CLASS01.DAT", with_quiz_grade(61));
    h = read_history(folder.disk());
    EXPECT_TRUE(h.classes[0].damage.empty());
    ASSERT_EQ(h.classes[0].entries.size(), 3u);
    EXPECT_EQ(h.classes[0].content(2), with_quiz_grade(61));
}

TEST_F(HistoryStore, ALongRunOfSavesIsKeptWholeNowAndThenAndEveryStateReadsBack) {
    // The found entry holds 78 and the saves go through 0 to 69, so each save changes one grade.
    // Entry i then holds the grade i - 1: entry 1 has 0 and entry 70 has 69.
    folder.put("CLASS01.DAT", testing::example_class_file());
    for (int g = 0; g < 70; ++g)
        save("CLASS01.DAT", with_quiz_grade(g));
    const FolderHistory h = read_history(folder.disk());
    const ClassHistory& c = h.classes[0];
    ASSERT_EQ(c.entries.size(), 71u);
    int whole = 0;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
        whole += c.entries[i].form == Form::kWhole ? 1 : 0;
        EXPECT_EQ(c.content(i), i == 0 ? testing::example_class_file()
                                       : with_quiz_grade(static_cast<long>(i) - 1));
    }
    // Of the 71 entries three hold their content whole, and the others do not. A whole entry now
    // and then limits how many entries have to be unpacked to reach a late state.
    EXPECT_EQ(whole, 3);
    std::size_t visited = 0;
    // The walk through the contents has to agree with asking for them one at a time. The counter
    // makes sure that no entry was left out, since a walk that visits nothing would pass the
    // comparison.
    c.each_content([&](std::size_t i, const std::optional<std::string>& content) {
        EXPECT_EQ(content, c.content(i)) << i;
        ++visited;
    });
    EXPECT_EQ(visited, c.entries.size());
}

TEST_F(HistoryStore, NoHistoryFolderReadsAsNoHistory) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    const FolderHistory h = read_history(folder.disk());
    EXPECT_TRUE(h.classes.empty());
    // The folder does hold a class file, but a file that no recording has seen has no class in the
    // history.
    EXPECT_TRUE(h.file_class.empty());
}

TEST_F(HistoryStore, AHistoryThatCannotBeWrittenFailsBeforeAnythingChanges) {
    folder.put("CLASS01.DAT", testing::example_class_file());
    // Ten bytes are too few for an entry, so the recording itself fails. As the class file is
    // written only after the recording, it is still untouched at that moment.
    folder.disk().set_space_left(10);
    HistoryRecording h(folder.disk(), folder.disk());
    try {
        h.record({saving("CLASS01.DAT", with_quiz_grade(87))});
        ADD_FAILURE() << "a full disk was not a failure";
    } catch (const platform::DiskFailure& f) {
        EXPECT_EQ(f.code, platform::code::kDiskFull);
    }
    // The limit is lifted before the history is read, so the empty result comes from what is in
    // the folder and not from a failing disk.
    folder.disk().heal();
    EXPECT_EQ(folder.bytes("CLASS01.DAT"), testing::example_class_file());
    EXPECT_TRUE(read_history(folder.disk()).classes.empty());
}

TEST(HistoryCodec, PacksAgainstABaseAndRefusesAnotherBase) {
    const std::string base = with_quiz_grade(78);
    const std::string next = with_quiz_grade(87);
    const std::string alone = pack(next);
    const std::string against = pack(next, base);
    // The two contents differ in one grade, so packing against the base has little left to store.
    // Such packing is what keeps a long row of small saves short.
    EXPECT_LT(against.size(), alone.size());
    EXPECT_EQ(unpack(alone, {}, 1 << 20), next);
    EXPECT_EQ(unpack(against, base, 1 << 20), next);
    // Here the content itself is offered as the base. A wrong base must give no result, because a
    // plausible but false class could otherwise be restored from the history.
    EXPECT_FALSE(unpack(against, next, 1 << 20));
    // A packed text that lacks its last byte is refused too, and so is one whose content is longer
    // than the limit in the last argument: the next check allows 10 bytes, the others 1048576.
    EXPECT_FALSE(unpack(against.substr(0, against.size() - 1), base, 1 << 20));
    EXPECT_FALSE(unpack(alone, {}, 10));
    // The published check value of CRC-32 for these nine digits. Another variant of the sum would
    // make the logs already written unreadable.
    EXPECT_EQ(crc32_of("123456789"), 0xCBF43926u);
}

TEST(HistoryFrames, AnEntryReadsBackFieldForFieldAndAChangedByteIsRefused) {
    Entry e;
    e.id = 17;
    // The values are picked to strain the format: a time below zero needs its sign, and the base
    // offset is above 4294967295 and does not fit in 32 bits.
    e.time = -5;
    e.kind = ChangeKind::kRestored;
    e.form = Form::kDelta;
    e.base_id = 16;
    e.base_offset = 1234567890123;
    e.depth = 3;
    // Length and crc do not match the three bytes of payload, and the frame is read all the same:
    // reading a frame does not check these two against the payload.
    e.length = 99;
    e.crc = 0xDEADBEEF;
    e.file = "CLASS03.DAT";
    e.subject = "ALGEBRA I";
    e.words = "restored from 12";
    // The length is given because the payload begins with a zero byte, at which a plain C string
    // would already end.
    e.payload = std::string("\0\1\2", 3);
    const std::string bytes = encode_entry(e);
    const std::optional<Frame> f = decode_frame(bytes, 0);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->commit);
    // The end of a frame is where a reader of the log looks for the next one, so it has to be
    // exact.
    EXPECT_EQ(f->end, bytes.size());
    EXPECT_EQ(f->entry.id, 17u);
    EXPECT_EQ(f->entry.time, -5);
    EXPECT_EQ(f->entry.kind, ChangeKind::kRestored);
    EXPECT_EQ(f->entry.base_offset, 1234567890123u);
    EXPECT_EQ(f->entry.depth, 3);
    EXPECT_EQ(f->entry.crc, 0xDEADBEEFu);
    EXPECT_EQ(f->entry.words, "restored from 12");
    EXPECT_EQ(f->entry.payload, std::string("\0\1\2", 3));
    // One bit is changed in each byte in turn, so no byte of the frame lies outside its checks, be
    // it in the header, the texts or the payload.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_FALSE(decode_frame(changed, 0)) << "byte " << at;
    }
    const std::optional<Frame> c = decode_frame(encode_commit(17), 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->commit);
    EXPECT_EQ(c->commit_id, 17u);
}

// ---- What changed, in lines and in words ---------------------------------------------------

struct DiffCase {
    const char* what;
    // The edit runs on a fresh example class, so the cases do not build on one another.
    std::function<void(ClassRecord&)> edit;
    std::string summary;
    std::vector<std::vector<std::string>> lines;  // student, assignment, was, now
};

TEST(ClassDiff, EachThingThatChangedIsOneLineAndTheChangeIsSaidInWords) {
    const std::vector<DiffCase> cases = {
        {"three grades changed and an assignment added",
         [](ClassRecord& r) {
             // Grades are addressed by assignment and then student: (2, 1) is QUIZ 1 of ADAMS and
             // (2, 2) is QUIZ 1 of BAKER.
             r.grade(1, 1) = 86;
             r.grade(2, 1) = kExcused;
             r.grade(2, 2) = 87;
             r.assignment_count = 3;
             r.assignment(3) = {"10/02/88", "QUIZ 2", 20};
             // The two grades of the new assignment get lines of their own but are not counted in
             // the words. Five grade lines follow, and the summary says 3 grades changed and QUIZ
             // 2 added.
             r.grade(3, 1) = 70;
             r.grade(3, 2) = 71;
         },
         "3 grades changed, QUIZ 2 (10/02/88) added",
         {{"", "QUIZ 2 (10/02/88)", "", "QUIZ 2 (10/02/88) weight 20"},
          {"ADAMS, JOHN", "HOMEWORK 1 (09/08/88)", "85", "86"},
          {"ADAMS, JOHN", "QUIZ 1 (09/15/88)", "92", "EX"},
          {"ADAMS, JOHN", "QUIZ 2 (10/02/88)", "", "70"},
          {"BAKER, MARY", "QUIZ 1 (09/15/88)", "78", "87"},
          {"BAKER, MARY", "QUIZ 2 (10/02/88)", "", "71"}}},
        {"the first student deleted",
         [](ClassRecord& r) { delete_student(r, 1); },
         "student ADAMS, JOHN deleted",
         {{"ADAMS, JOHN", "", "ADAMS, JOHN", ""},
          {"ADAMS, JOHN", "HOMEWORK 1 (09/08/88)", "85", ""},
          {"ADAMS, JOHN", "QUIZ 1 (09/15/88)", "92", ""}}},
        {"an assignment deleted",
         [](ClassRecord& r) { delete_assignment(r, 1); },
         "HOMEWORK 1 (09/08/88) deleted",
         {{"", "HOMEWORK 1 (09/08/88)", "HOMEWORK 1 (09/08/88) weight 10", ""},
          {"ADAMS, JOHN", "HOMEWORK 1 (09/08/88)", "85", ""},
          {"BAKER, MARY", "HOMEWORK 1 (09/08/88)", "EX", ""}}},
        {"a student renamed",
         [](ClassRecord& r) { r.roster[1] = "BAKER, MARIE"; },
         "student BAKER, MARY renamed BAKER, MARIE",
         {{"BAKER, MARIE", "", "BAKER, MARY", "BAKER, MARIE"}}},
        {"a weight changed",
         [](ClassRecord& r) { r.assignment(2).weight = 25; },
         "QUIZ 1 (09/15/88) changed",
         {{"", "QUIZ 1 (09/15/88)", "QUIZ 1 (09/15/88) weight 20", "QUIZ 1 (09/15/88) weight 25"}}},
        {"two students added",
         [](ClassRecord& r) {
             r.student_count = 4;
             // The roster counts from 0 and the grades from 1: roster[2] is student 3, whose
             // grades are at (1, 3) and (2, 3).
             r.roster[2] = "CRUZ, ANA";
             r.roster[3] = "DIAZ, LUIS";
             for (int i = 1; i <= 2; ++i) {
                 r.grade(i, 3) = kExcused;
                 r.grade(i, 4) = kExcused;
             }
         },
         "2 students added",
         {{"CRUZ, ANA", "", "", "CRUZ, ANA"},
          {"DIAZ, LUIS", "", "", "DIAZ, LUIS"},
          {"CRUZ, ANA", "HOMEWORK 1 (09/08/88)", "", "EX"},
          {"CRUZ, ANA", "QUIZ 1 (09/15/88)", "", "EX"},
          {"DIAZ, LUIS", "HOMEWORK 1 (09/08/88)", "", "EX"},
          {"DIAZ, LUIS", "QUIZ 1 (09/15/88)", "", "EX"}}},
        {"the subject renamed",
         [](ClassRecord& r) { r.subject = "ALGEBRA II"; },
         "subject ALGEBRA I renamed ALGEBRA II",
         {{"", "", "ALGEBRA I", "ALGEBRA II"}}},
        {"nothing", [](ClassRecord&) {}, "no change", {}},
    };
    for (const DiffCase& c : cases) {
        ClassRecord r = testing::example_class();
        c.edit(r);
        // The comparison works on the texts of two class files, not on records, so the edited
        // record is formatted first. The history keeps its contents in the same form.
        const std::vector<ChangedThing> changes =
            changes_between(testing::example_class_file(), format_class(r));
        EXPECT_EQ(summary_of(changes), c.summary) << c.what;
        std::vector<std::vector<std::string>> lines;
        for (const ChangedThing& t : changes)
            lines.push_back({t.student, t.assignment, t.was, t.now});
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(ClassDiff, AClassThatComesOrGoesIsEveryThingItHolds) {
    const std::vector<ChangedThing> gone = changes_between(testing::example_class_file(), {});
    ASSERT_EQ(gone.size(), 9u);  // subject, 2 students, 2 assignments, 4 grades
    // For a class that goes, the old value is in was and now is empty. For a class that comes it
    // is the other way round.
    EXPECT_EQ(gone[0].was, "ALGEBRA I");
    EXPECT_EQ(gone[0].now, "");
    const std::vector<ChangedThing> came = changes_between({}, testing::example_class_file());
    ASSERT_EQ(came.size(), 9u);
    // The things come in the order subject, students, assignments, grades student by student. The
    // ninth is therefore the last grade of the last student: BAKER, MARY on QUIZ 1.
    EXPECT_EQ(came[8].now, "78");
    EXPECT_EQ(came[8].was, "");
}

}  // namespace
}  // namespace scoreloom::record

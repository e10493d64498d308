// What the class files let other users of the machine do: a save keeps the permission bits of the
// file it replaces, and a new file gets what the umask leaves of 0666.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "record/class_record.hpp"
#include "support/faulty_disk.hpp"
#include "support/harness.hpp"
#include "support/modes.hpp"
#include "ui/app.hpp"

namespace scoreloom::classes {
namespace {

namespace fs = std::filesystem;
using testing::class_file;
using testing::FaultyCalls;
using testing::Harness;
using testing::mode_of;
using testing::octal;
using testing::ScopedUmask;

const std::string kExample = testing::example_class_file();

// The example class with a grade changed, as item 7 saves it.
std::string with_grade_100() {
    std::string bytes = kExample;
    bytes.replace(bytes.find("\r\n 85 \r\n"), 8, "\r\n 100 \r\n");
    return bytes;
}

void load_example_with_grade_100(ui::App& app) {
    app.record = testing::example_class();
    app.record.grade(1, 1) = 100;
}

// A teacher who made the class files private (or shared them with a group) finds them so after
// every save: item 7, and the save of a revision. Bits the umask would take off are kept too.
TEST(SavePermissions, ASaveKeepsTheBitsOfTheFileItReplaces) {
    struct Case {
        mode_t mode;
        mode_t umask;
    };
    for (const Case& c :
         {Case{0600, 022}, Case{0640, 022}, Case{0660, 022}, Case{0644, 077}, Case{0604, 0}}) {
        SCOPED_TRACE(octal(c.mode) + " under umask " + octal(c.umask));
        const ScopedUmask umask(c.umask);
        Harness h;
        h.put_file("CLASS01.DAT", kExample);
        fs::permissions(h.dir() / "CLASS01.DAT", static_cast<fs::perms>(c.mode));

        auto r = h.run(" 7", load_example_with_grade_100);
        EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
        EXPECT_EQ(h.file("CLASS01.DAT"), with_grade_100());
        EXPECT_EQ(mode_of(h.dir() / "CLASS01.DAT"), octal(c.mode));

        // A student renamed on the roster screen is saved at once.
        r = h.run(" 121<ret>m42C2<ret>yBAKER, MARIE<ret>");
        EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
        std::string renamed = with_grade_100();
        renamed.replace(renamed.find("BAKER, MARY"), 11, "BAKER, MARIE");
        EXPECT_EQ(h.file("CLASS01.DAT"), renamed);
        EXPECT_EQ(mode_of(h.dir() / "CLASS01.DAT"), octal(c.mode));
    }
}

// A class file that is a link: the save puts a regular file in its place, as private as the
// file the link pointed to, which stays as it was.
TEST(SavePermissions, ALinkIsReplacedByAFileWithTheBitsOfTheFileItPointedTo) {
    const ScopedUmask umask(022);
    const fs::path elsewhere = testing::make_temp_dir();
    Harness h;
    std::ofstream(elsewhere / "REAL.DAT", std::ios::binary) << kExample;
    fs::permissions(elsewhere / "REAL.DAT", static_cast<fs::perms>(0600));
    fs::create_symlink(elsewhere / "REAL.DAT", h.dir() / "CLASS01.DAT");

    h.run(" 7", load_example_with_grade_100);
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_EQ(mode_of(h.dir() / "CLASS01.DAT"), "600");
    EXPECT_EQ(h.file("CLASS01.DAT"), with_grade_100());
    EXPECT_EQ(mode_of(elsewhere / "REAL.DAT"), "600");
    std::ifstream in(elsewhere / "REAL.DAT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kExample);
    fs::remove_all(elsewhere);
}

// A file under a new name gets 0666 less the umask, as other programs' files do: the class file
// of a new class, and the print options file that start-up makes.
TEST(SavePermissions, NewFilesGetWhatTheUmaskLeaves) {
    struct Case {
        mode_t umask;
        const char* mode;
    };
    for (const Case& c : {Case{077, "600"}, Case{022, "644"}, Case{002, "664"}, Case{0, "666"}}) {
        SCOPED_TRACE("umask " + octal(c.umask));
        const ScopedUmask umask(c.umask);
        Harness h;
        auto r = h.run(" 11GEOMETRY<ret>1 EUCLID <ret>HYPATIA<ret><ret>p");
        EXPECT_EQ(h.text(10, 29, 25), "NEW CLASS NOW ESTABLISHED");
        EXPECT_EQ(h.file("CLASS01.DAT"),
                  testing::lines({"GEOMETRY", " 2 ", " EUCLID ", "HYPATIA", " 0 "}));
        EXPECT_EQ(mode_of(h.dir() / "CLASS01.DAT"), c.mode);
        EXPECT_EQ(h.file("PRINTOPT.PRF"), " 0 \r\n");
        EXPECT_EQ(mode_of(h.dir() / "PRINTOPT.PRF"), c.mode);
    }
}

// Renaming the subject of another class than the one loaded sets the loaded class aside in
// TEMPFILE.DAT: a new file, unless one was left there, whose bits it then keeps. The class
// renamed keeps its own.
TEST(SavePermissions, TheClassSetAsideFollowsTheSameRule) {
    struct Case {
        const char* what;
        bool left_there;
        const char* mode;
    };
    for (const Case& c : {Case{"a new file", false, "664"}, Case{"one left there", true, "600"}}) {
        SCOPED_TRACE(c.what);
        const ScopedUmask umask(002);
        Harness h;
        h.put_file("CLASS01.DAT", class_file("SUBJECT 1", {"PUPIL 1"}));
        h.put_file("CLASS02.DAT", class_file("SUBJECT 2", {"PUPIL 2"}));
        fs::permissions(h.dir() / "CLASS02.DAT", static_cast<fs::perms>(0640));
        if (c.left_there) {
            h.put_file("TEMPFILE.DAT", "LEFT BEHIND\r\n");
            fs::permissions(h.dir() / "TEMPFILE.DAT", static_cast<fs::perms>(0600));
        }
        // Seen as the loaded class is read back from it.
        std::string set_aside = "not read back";
        h.calls().before(FaultyCalls::Call::kOpen, "TEMPFILE.DAT",
                         [&] { set_aside = mode_of(h.dir() / "TEMPFILE.DAT"); });
        auto r = h.run(" 121<ret>m44c2<ret>yGEOMETRY<ret>");
        EXPECT_EQ(h.text(20, 30, 26), "REVISION HAS BEEN ACCEPTED");
        EXPECT_EQ(set_aside, c.mode);
        EXPECT_FALSE(h.exists("TEMPFILE.DAT"));
        EXPECT_EQ(h.file("CLASS02.DAT"), class_file("GEOMETRY", {"PUPIL 2"}));
        EXPECT_EQ(mode_of(h.dir() / "CLASS02.DAT"), "640");
    }
}

// A file system that keeps no permission bits (a FAT stick) refuses to change them: the save
// still goes through, and the file is then no more open than the file it replaced.
TEST(SavePermissions, AFileSystemThatRefusesTheBitsStillSaves) {
    const ScopedUmask umask(077);
    Harness h;
    h.put_file("CLASS01.DAT", kExample);
    fs::permissions(h.dir() / "CLASS01.DAT", static_cast<fs::perms>(0644));
    auto r = h.run(" 7", [&](ui::App& app) {
        load_example_with_grade_100(app);
        h.calls().fail(FaultyCalls::Call::kChmod, 0, EPERM);
    });
    EXPECT_EQ(r.waiting_at, "save data");
    EXPECT_EQ(h.beeps(), 0);
    EXPECT_EQ(h.text(18, 27, 25), "DATA IS NOW SAVED TO DISK");
    EXPECT_EQ(h.file("CLASS01.DAT"), with_grade_100());
    EXPECT_EQ(mode_of(h.dir() / "CLASS01.DAT"), "600");
}

}  // namespace
}  // namespace scoreloom::classes

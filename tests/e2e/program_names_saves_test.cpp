// The built program on virtual time where the names file cannot be read or saved. The Desktop
// Names window shows why, and so do standard error and the log, for those who never open that
// window: a file that cannot be read once at start, names that cannot be saved once for each
// cause, the first name saved after them, and each name still not saved when the run ends. A
// name refused by the disk is saved by the next save that succeeds, or by the end of the run.

#include <sys/stat.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/child_process.h"
#include "testkit/console_process.h"
#include "testkit/program_copy.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const fs::path kDefaultSession = fs::path(TARNWICK_SOURCE_DIR) / "sessions/default.json";
constexpr const char* kDesktop1 = "00000000-0000-0000-0000-000000000001";
constexpr const char* kDesktop2 = "6F1C2B9E-0D4A-4C8E-9B3F-2A7D5E1C8B40";
constexpr const char* kDesktop3 = "A0B1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D";

fs::path namesFolder(const testkit::TempFolder& home) { return home.path() / "Library/Application Support/Tarnwick"; }
fs::path namesFile(const testkit::TempFolder& home) { return namesFolder(home) / "names.json"; }
fs::path logFile(const testkit::TempFolder& home) { return home.path() / "Library/Logs/Tarnwick/Tarnwick.log"; }

size_t linesOf(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The writer's sentence for a names file it could not save.
std::string refused(const std::string& because) {
    return "The file \u201Cnames.json\u201D couldn\u2019t be saved because " + because + ".";
}
std::string couldNotSave(const std::string& because) { return "Could not save this name. " + refused(because); }
std::string savedAgain(const testkit::TempFolder& home) {
    return "The names file \u201C" + namesFile(home).string() + "\u201D is saved again.";
}
// What the end of the run says of a name it could not save.
std::string notSaved(const testkit::TempFolder& home, const std::string& name, const std::string& desktop,
                     const std::string& why) {
    return "The name \u201C" + name + "\u201D of \u201C" + desktop + "\u201D was not saved in the names file \u201C" +
           namesFile(home).string() + "\u201D. " + why;
}

enum class Ending { quit, endOfInput, logout };

// A run of the program with the Desktop Names window open, to name desktops in.
class Names {
public:
    explicit Names(const testkit::TempFolder& home, const testkit::ProgramCopy* copy = nullptr)
        : program_({home.path(), copy ? copy->session : kDefaultSession, {}, {}, true,
                    testkit::ConsoleProcess::kPatience, copy ? std::optional(copy->program) : std::nullopt}) {
        const Lines lines = program_.ready();
        ready_ = !lines.empty() && lines.back() == "ready";
        for (const std::string command : {"click status-item", "wait 1", "menu \"Desktop Names\""})
            if (program_.send(command).back() != "ok") ready_ = false;
    }
    bool ready() const { return ready_; }
    // Names the desktop; what the window then shows of the sentence, or "shows nothing".
    std::string name(const std::string& desktop, const std::string& typed, const std::string& sentence) {
        const std::string field = "name." + desktop;
        program_.send("type " + field + " \"" + typed + "\"");
        program_.send("submit " + field);
        return testkit::printed(program_.send("screen"), sentence) ? "shows it" : "shows nothing";
    }
    // Quits; the program's status and all it said on standard error.
    std::string quit() { return end(Ending::quit); }
    // Ends the run by `quit`, by the end of its input, or by the logout's SIGTERM.
    std::string end(Ending ending) {
        if (ending == Ending::quit) program_.send("quit");
        if (ending == Ending::endOfInput) program_.closeInput();
        if (ending == Ending::logout) program_.signal(SIGTERM);
        const int status = program_.finish();
        return "status " + std::to_string(status) + "\n" + program_.standardError();
    }

private:
    testkit::ConsoleProcess program_;
    bool ready_ = false;
};

// The names folder is a file, which root cannot pass either: each rename fails, said once; the
// file taken away, the next name is saved and said to be.
TEST(ProgramNamesSavesTest, NamesThatCannotBeSavedAreSaidOnceAndTheSaveThatSucceedsAgain) {
    testkit::TempFolder home;
    fs::create_directories(namesFolder(home).parent_path());
    std::ofstream(namesFolder(home)) << "in the way";
    const std::string sentence = couldNotSave("\u201C" + namesFolder(home).string() + "\u201D is not a folder");
    Names run(home);
    ASSERT_TRUE(run.ready());
    EXPECT_EQ(run.name(kDesktop2, "Work", sentence), "shows it");
    EXPECT_EQ(run.name(kDesktop3, "Mail", sentence), "shows it");
    fs::remove(namesFolder(home));
    EXPECT_EQ(run.name(kDesktop2, "Work", sentence), "shows nothing");
    EXPECT_EQ(run.name(kDesktop3, "Mail", sentence), "shows nothing");
    EXPECT_EQ(run.quit(), "status 0\ntarnwick: " + sentence + "\ntarnwick: " + savedAgain(home) + "\n");
    const std::string log = testkit::fileText(logFile(home));
    EXPECT_EQ(linesOf(log), 2u) << log;
    EXPECT_NE(log.find("Z " + sentence + "\n"), std::string::npos) << log;
    EXPECT_NE(testkit::fileText(namesFile(home)).find("\"Mail\""), std::string::npos);
}

// A names file that cannot be read is said at start, once, naming the file and why, however many
// names are then refused; the file is left as it is.
TEST(ProgramNamesSavesTest, AnUnreadableNamesFileIsSaidOnceAtStartWithWhy) {
    struct Case {
        std::function<void(const fs::path&)> make;
        std::string reason;
    };
    const auto text = [](const std::string& content) {
        return [content](const fs::path& file) { std::ofstream(file, std::ios::binary) << content; };
    };
    const Case cases[] = {
        {text(R"({"version": 2, "names": {}})"), "its version is 2, and Tarnwick reads only version 1"},
        {text(R"({"version": 1, "names": {"Desktop 2": "Work"}})"),
         "its names have the key \u201CDesktop 2\u201D, which is not a desktop\u2019s UUID"},
        {text(R"({"version": 1, "names": {")" + std::string(kDesktop2) + R"(": "A", ")" + kDesktop2 + R"(": "B"}})"),
         "it names the desktop \u201C" + std::string(kDesktop2) + "\u201D twice"},
        {text(R"({"version": 1, "names": {")" + std::string(2'000'000, 'k') + R"(": "A", ")" +
              std::string(2'000'000, 'k') + R"(": "B"}})"),
         "it names the desktop \u201C" + std::string(64, 'k') + "\u2026\u201D (2000000 characters) twice"},
        {text(R"({"version":1,"names":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}"),
         "it nests arrays and objects more than 512 levels deep"},
        {[](const fs::path& file) { fs::create_directory(file); }, "it is a folder, not a regular file"},
        {[](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "it is a FIFO (named pipe), not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        testkit::TempFolder home;
        fs::create_directories(namesFolder(home));
        c.make(namesFile(home));
        const std::string content = fs::is_regular_file(namesFile(home)) ? testkit::fileText(namesFile(home)) : "";
        Names run(home);
        ASSERT_TRUE(run.ready());
        EXPECT_EQ(run.name(kDesktop2, "Work", "Could not save this name. "), "shows it");
        EXPECT_EQ(run.name(kDesktop3, "Mail", "Could not save this name. "), "shows it");
        const std::string sentence = "Saved names could not be read from \u201C" + namesFile(home).string() + "\u201D: " +
                                     c.reason + ". Your saved file has been left unchanged.";
        // Nor is it written at the end of the run, which names each name it did not keep.
        const std::string leftAsItIs = "The file was left as it is, since it could not be read: " + c.reason + ".";
        const std::string work = notSaved(home, "Work", "Desktop 2", leftAsItIs);
        const std::string mail = notSaved(home, "Mail", "Desktop 3", leftAsItIs);
        EXPECT_EQ(run.quit(),
                  "status 0\ntarnwick: " + sentence + "\ntarnwick: " + work + "\ntarnwick: " + mail + "\n");
        const std::string log = testkit::fileText(logFile(home));
        EXPECT_EQ(linesOf(log), 3u);
        EXPECT_NE(log.find("Z " + sentence + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Z " + mail + "\n"), std::string::npos) << log;
        if (!content.empty()) {
            EXPECT_EQ(testkit::fileText(namesFile(home)), content);
        } else {
            EXPECT_FALSE(fs::is_regular_file(namesFile(home)));
        }
    }
}

// A names file this user may not read, as a person who is not root meets it, is said with why.
TEST(ProgramNamesSavesTest, ANamesFileThisUserMayNotReadIsSaidWithWhy) {
    testkit::TempFolder home;
    fs::create_directories(namesFolder(home));
    const std::string content = std::string(R"({"version": 1, "names": {")") + kDesktop2 + R"(": "Work"}})";
    std::ofstream(namesFile(home)) << content;
    fs::permissions(namesFile(home), fs::perms::none);
    const testkit::ProgramCopy copy(kDefaultSession);
    const auto outcome = testkit::asUnprivilegedUser({home.path(), copy.folder.path()}, [&] {
        Names names(home, &copy);
        if (!names.ready()) return std::string("not ready");
        return names.quit();
    });
    fs::permissions(namesFile(home), fs::perms(0644));
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    EXPECT_EQ(outcome.answer, "status 0\ntarnwick: Saved names could not be read from \u201C" + namesFile(home).string() +
                                  "\u201D: you may not read it. Your saved file has been left unchanged.\n");
    EXPECT_EQ(testkit::fileText(namesFile(home)), content);
}

// A names folder of mode 0555, as a person who is not root meets it: said once with the writer's
// reason, in each run, and each name not kept named as the run ends.
TEST(ProgramNamesSavesTest, AReadOnlyNamesFolderIsSaidOnceAsAnotherUser) {
    testkit::TempFolder home;
    fs::create_directories(namesFolder(home));
    fs::permissions(namesFolder(home), fs::perms(0555));
    const testkit::ProgramCopy copy(kDefaultSession);
    const std::string because = "you may not write in the folder \u201C" + namesFolder(home).string() + "\u201D";
    const std::string sentence = couldNotSave(because);
    const auto outcome = testkit::asUnprivilegedUser({home.path(), copy.folder.path()}, [&] {
        std::string seen;
        for (int run = 0; run < 2; ++run) {
            Names names(home, &copy);
            if (!names.ready()) return std::string("not ready");
            seen += names.name(kDesktop2, "Work", sentence) + ", " + names.name(kDesktop3, "Mail", sentence) + "\n";
            seen += names.quit();
        }
        return seen;
    });
    fs::permissions(namesFolder(home), fs::perms(0755));
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    const std::string run = "shows it, shows it\nstatus 0\ntarnwick: " + sentence + "\ntarnwick: " +
                            notSaved(home, "Work", "Desktop 2", refused(because)) + "\ntarnwick: " +
                            notSaved(home, "Mail", "Desktop 3", refused(because)) + "\n";
    EXPECT_EQ(outcome.answer, run + run);
    EXPECT_TRUE(fs::is_empty(namesFolder(home)));
    EXPECT_EQ(linesOf(testkit::fileText(logFile(home))), 6u);
}

// A name refused by a read-only folder, as a person who is not root meets it, is saved once the
// folder is writable again: by the next name saved, or else by the end of the run, however the
// run ends. The window's error goes with the save, and the log says it is saved again.
TEST(ProgramNamesSavesTest, ANameAReadOnlyFolderRefusedIsSavedOnceTheFolderIsWritableAgain) {
    struct Case {
        std::string ending;
        Ending how;
        bool typedAfter;  // a name saved once the folder is writable
    };
    const Case cases[] = {
        {"a name typed, then quit", Ending::quit, true},
        {"quit", Ending::quit, false},
        {"end of input", Ending::endOfInput, false},
        {"logout", Ending::logout, false},
    };
    std::vector<testkit::TempFolder> homes(std::size(cases));
    std::vector<fs::path> folders;
    for (const auto& home : homes) {
        fs::create_directories(namesFolder(home));
        folders.push_back(home.path());
    }
    const testkit::ProgramCopy copy(kDefaultSession);
    folders.push_back(copy.folder.path());
    const auto sentence = [&](std::size_t i) {
        return couldNotSave("you may not write in the folder \u201C" + namesFolder(homes[i]).string() + "\u201D");
    };
    const auto outcome = testkit::asUnprivilegedUser(folders, [&] {
        std::string seen;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            Names names(homes[i], &copy);
            if (!names.ready()) return std::string("not ready");
            fs::permissions(namesFolder(homes[i]), fs::perms(0555));
            seen += cases[i].ending + ": " + names.name(kDesktop3, "Work", sentence(i));
            fs::permissions(namesFolder(homes[i]), fs::perms(0755));
            if (cases[i].typedAfter) seen += ", " + names.name(kDesktop2, "Mail", sentence(i));
            seen += "\n" + names.end(cases[i].how);
        }
        return seen;
    });
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    std::string expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected += cases[i].ending + ": shows it" + (cases[i].typedAfter ? ", shows nothing" : "") +
                    "\nstatus 0\ntarnwick: " + sentence(i) + "\ntarnwick: " + savedAgain(homes[i]) + "\n";
        const std::string names = cases[i].typedAfter ? std::string(R"({"names":{")") + kDesktop2 + R"(":"Mail",")" +
                                                             kDesktop3 + R"(":"Work"},"version":1})"
                                                       : std::string(R"({"names":{")") + kDesktop3 +
                                                             R"(":"Work"},"version":1})";
        EXPECT_EQ(testkit::fileText(namesFile(homes[i])), names) << cases[i].ending;
        EXPECT_EQ(linesOf(testkit::fileText(logFile(homes[i]))), 2u) << cases[i].ending;
    }
    EXPECT_EQ(outcome.answer, expected);
}

// A small disk that fills and frees: the names refused while it is full are saved once it has
// room again, with the next name saved or at the end of the run; a later name of a desktop
// replaces the one refused before it.
TEST(ProgramNamesSavesTest, NamesRefusedByAFullDiskAreSavedOnceItHasRoomAgain) {
    testkit::TempFolder home;
    fs::create_directories(namesFolder(home));
    const std::string noSpace = couldNotSave("there isn\u2019t enough space");
    const fs::path filler = namesFolder(home) / "filler";
    const auto outcome = testkit::withMountsOfItsOwn([&] {
        testkit::mountSmallDisk(namesFolder(home), 16);
        std::string seen;
        for (const bool typedAfter : {true, false}) {
            fs::remove(namesFile(home));
            Names names(home);
            if (!names.ready()) return std::string("not ready");
            seen += names.name(kDesktop2, "Mail", noSpace);
            std::ofstream(filler) << std::string(64 * 1024, 'x');  // more than the disk holds
            seen += ", " + names.name(kDesktop3, "Work", noSpace) + ", " + names.name(kDesktop2, "Home", noSpace);
            fs::remove(filler);
            if (typedAfter) seen += ", " + names.name(kDesktop1, "Code", noSpace);
            seen += "\n" + names.end(typedAfter ? Ending::quit : Ending::endOfInput);
            seen += testkit::fileText(namesFile(home)) + "\n";
        }
        return seen;
    });
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    const std::string said = "status 0\ntarnwick: " + noSpace + "\ntarnwick: " + savedAgain(home) + "\n";
    const std::string refusedNames = kDesktop2 + std::string(R"(":"Home",")") + kDesktop3 + R"(":"Work"},"version":1})";
    const std::string typedAfter = std::string(R"({"names":{")") + kDesktop1 + R"(":"Code",")" + refusedNames;
    const std::string nothingAfter = std::string(R"({"names":{")") + refusedNames;
    EXPECT_EQ(outcome.answer, "shows nothing, shows it, shows it, shows nothing\n" + said + typedAfter + "\n" +
                                  "shows nothing, shows it, shows it\n" + said + nothingAfter + "\n");
}

}  // namespace
}  // namespace tarnwick

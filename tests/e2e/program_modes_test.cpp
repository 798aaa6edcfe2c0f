/*
 * Runs the built program as a child process through testkit::runTarnwick, each run with its own
 * temporary HOME, and checks its exit status, standard output and standard error for the modes
 * that its arguments and environment select. A session file named by TARNWICK_SESSION that cannot
 * be taken ends the run with status 2 and one sentence on standard error, before any console
 * starts. A malformed ejection launch, or output that cannot be written, ends the run with status
 * 1. The tests build their own files inside a TempFolder, and the last two also read the
 * checked-in mission-control session.
 */
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "installation/installation_fixture.h"
#include "support/files.h"
#include "testkit/device_node.h"
#include "testkit/run_program.h"
#include "testkit/temp_folder.h"

namespace tarnwick {
namespace {

// The process ID argument is not a number, so the ejection mode refuses the launch: status 1, and
// nothing on standard output.
TEST(ProgramModesTest, AMalformedEjectionLaunchEjectsNothingAndSaysSoInItsStatus) {
    testkit::TempFolder home;
    auto result = testkit::runTarnwick({"--finish-installer-eject", "not-a-pid", "1", "e30="},
                                       {{"HOME", home.path().string()}});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.standardOutput.empty());
}

TEST(ProgramModesTest, AScriptedAnswerNamingNoButtonIsAnInvalidSessionFileNotACrash) {
    testkit::TempFolder home;
    // makeBundle puts an app bundle at the Machine-rooted path the session names as its main
    // bundle, so the alert answer is the only fault this run can meet; the last check confirms
    // nothing was copied into Machine/Applications.
    installation_test::makeBundle(home / "Machine/Volumes/Tarnwick/Tarnwick.app");
    const auto session = home / "session.json";
    files::writeAtomically(session, R"({
      "fileSystem": {"mainBundle": "/Volumes/Tarnwick/Tarnwick.app"},
      "alertAnswers": ["Install"]
    })");
    auto result = testkit::runTarnwick({}, {{"HOME", home.path().string()}, {"TARNWICK_SESSION", session.string()}});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "The session file " + session.string() +
                                        " is not valid: alertAnswers[0] \"Install\" names no button of the alert "
                                        "\"Install Tarnwick\".\n");
    EXPECT_FALSE(std::filesystem::exists(home / "Machine/Applications/Tarnwick.app"));
}

// Two displays under one id or one UUID would be taken for one display, and an id out of range
// cut into it would be another display's: the program refuses the file before the console is
// ready, as any file it cannot take, naming the number as the file writes it.
TEST(ProgramModesTest, ASessionFileGivingADisplayTwiceOrAnIdOutOfRangeEndsTheProgramAtStart) {
    // Builds a two-display session in which only the second display's id and the two UUIDs vary;
    // the first display always has id 1, so each case fails on the second display alone.
    const auto displays = [](const std::string& second, const std::string& firstUUID, const std::string& secondUUID) {
        return R"({"displays": [
          {"id": 1, "uuid": ")" + firstUUID + R"(", "bounds": [0, 0, 1512, 982], "spaces": [{"id64": 1}]},
          {"id": )" + second + R"(, "uuid": ")" + secondUUID + R"(", "bounds": [1512, 0, 2560, 1440], "spaces": [{"id64": 2}]}]})";
    };
    const std::string builtIn = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
    const std::string studio = "9C4E1F7A-5B2D-4E8F-A1C3-6D9B2E4F7A18";
    // 4294967297 is 2^32 + 1, which cut to 32 bits would be 1, the first display's id. 1e-400 and
    // 1e400 are not whole numbers in range, and the sentence quotes each as written. The last UUID
    // differs from the first only in letter case, and the sentence gives both spellings.
    const std::vector<std::pair<std::string, std::string>> cases{
        {displays("1", builtIn, studio), "displays[1].id gives the display id 1 that displays[0].id gives too"},
        {displays("4294967297", builtIn, studio),
         "displays[1].id must be a whole number from 0 to 4294967295, not 4294967297"},
        {displays("1e-400", builtIn, studio), "displays[1].id must be a whole number from 0 to 4294967295, not 1e-400"},
        {displays("1e400", builtIn, studio), "displays[1].id must be a whole number from 0 to 4294967295, not 1e400"},
        {displays("2", builtIn, "37d8832a-2d66-02ca-b9f7-8f30a301b230"),
         "displays[1].uuid gives the display UUID \u201C37d8832a-2d66-02ca-b9f7-8f30a301b230\u201D that displays[0].uuid "
         "gives too, as \u201C37D8832A-2D66-02CA-B9F7-8F30A301B230\u201D"},
    };
    for (const auto& [json, sentence] : cases) {
        testkit::TempFolder home;
        const auto session = home / "session.json";
        files::writeAtomically(session, json);
        testkit::RunOptions commands;
        // Console commands are fed in, so a program that wrongly started its console would print
        // to standard output; the check for empty output catches that.
        commands.input = "switch 2\nquit\n";
        auto result = testkit::runTarnwick({}, {{"HOME", home.path().string()}, {"TARNWICK_SESSION", session.string()},
                                                {"TARNWICK_CONSOLE", "1"}, {"TARNWICK_VIRTUAL_TIME", "1"}},
                                           commands);
        EXPECT_EQ(result.exitStatus, 2) << json;
        EXPECT_EQ(result.standardError, "The session file " + session.string() + " is not valid: " + sentence + ".\n");
        EXPECT_EQ(result.standardOutput, "");
    }
}

// A key of the session file is said on standard error with its control characters escaped: the
// terminal that shows the sentence obeys none of them, and the sentence stays one line.
TEST(ProgramModesTest, ASessionFilesKeyIsSaidWithItsControlCharactersEscaped) {
    testkit::TempFolder home;
    const auto session = home / "session.json";
    files::writeAtomically(session, R"({"capture": {"screenshotErrors": {"1\n\u001b[31mX": "a"}}})");
    auto result = testkit::runTarnwick({}, {{"HOME", home.path().string()}, {"TARNWICK_SESSION", session.string()}});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "The session file " + session.string() +
                                        " is not valid: capture.screenshotErrors.1\\n\\u001B[31mX must be keyed by a "
                                        "whole number from 0 to 4294967295.\n");
}

// A number of a million digits, a UUID of megabytes given twice, a key of megabytes given twice:
// each is said in one short line on standard error, by its start and its length, naming the field.
TEST(ProgramModesTest, ASessionFilesHugeValueIsSaidInOneShortLineNamingTheField) {
    // A 1 followed by 999,999 twos makes 1,000,000 characters; the sentence keeps the first 64
    // (the 1 and 63 twos), then an ellipsis and the full length.
    const std::string digits = "1" + std::string(999'999, '2');
    const std::string uuid(4 * 1024 * 1024, 'A');
    const std::string key(2 * 1024 * 1024, 'k');
    // Both displays get the same 4 MiB UUID (4,194,304 characters) while their ids 1 and 2 differ,
    // so only the duplicate-UUID sentence can apply.
    const auto display = [&uuid](const std::string& id) {
        return R"({"id": )" + id + R"(, "uuid": ")" + uuid + R"(", "bounds": [0, 0, 10, 10]})";
    };
    // The same 2 MiB key (2,097,152 characters) is given twice under defaults, and is shortened to
    // 64 k's in the same way.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"system": {"processID": )" + digits + "}}",
         "system.processID must be a whole number from -2147483648 to 2147483647, not 1" + std::string(63, '2') +
             "\u2026 (1000000 characters)"},
        {R"({"displays": [)" + display("1") + ", " + display("2") + "]}",
         "displays[1].uuid gives the display UUID \u201C" + std::string(64, 'A') +
             "\u2026\u201D (4194304 characters) that displays[0].uuid gives too"},
        {R"({"defaults": {")" + key + R"(": 1, ")" + key + R"(": 2}})",
         "defaults holds the key \u201C" + std::string(64, 'k') + "\u2026\u201D (2097152 characters) twice"},
    };
    for (const auto& [json, sentence] : cases) {
        testkit::TempFolder home;
        const auto session = home / "session.json";
        files::writeAtomically(session, json);
        auto result = testkit::runTarnwick({}, {{"HOME", home.path().string()}, {"TARNWICK_SESSION", session.string()}});
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.standardError, "The session file " + session.string() + " is not valid: " + sentence + ".\n");
    }
}

// TARNWICK_SOURCE_DIR is a macro given at build time, so this path reaches a session file in the
// source tree.
const std::string kMissionControlOpen = std::string(TARNWICK_SOURCE_DIR) + "/sessions/mission-control-open.json";

TEST(ProgramModesTest, TheOrderOfTheChecksThroughTheProgram) {
    testkit::TempFolder home;
    const std::map<std::string, std::string> env{{"HOME", home.path().string()}, {"TARNWICK_SESSION", kMissionControlOpen}};
    // "--locate-saved" wins inside the locate mode: with no saved name nothing wants a label.
    auto saved = testkit::runTarnwick({"--locate", "--locate-saved"}, env);
    EXPECT_EQ(saved.exitStatus, 0);
    EXPECT_EQ(saved.standardOutput, "{\n  \"unsupported\" : \"No desktop has a saved name to inspect\"\n}\n");
    // The ejection option anywhere but first is ignored: here the snapshot is printed.
    auto diagnose = testkit::runTarnwick({"--diagnose", "--finish-installer-eject", "1", "2", "e30="}, env);
    EXPECT_EQ(diagnose.exitStatus, 0);
    // rfind at position 0 tests that the output begins with the snapshot's first key; the next two
    // checks require no blank line and a final newline.
    EXPECT_EQ(diagnose.standardOutput.rfind("{\n  \"accessibilityTrusted\"", 0), 0u);
    EXPECT_EQ(diagnose.standardOutput.find("\n\n"), std::string::npos);
    EXPECT_EQ(diagnose.standardOutput.back(), '\n');
}

TEST(ProgramModesTest, AJsonModeWhoseReaderWentAwayOrWhoseDiskIsFullFailsWithStatusOne) {
    testkit::TempFolder home;
    const std::map<std::string, std::string> env{{"HOME", home.path().string()}, {"TARNWICK_SESSION", kMissionControlOpen}};
    for (const char* option : {"--diagnose", "--locate"}) {
        testkit::RunOptions closed;
        // closedOutput leaves the program's standard output unwritable. A zero terminatingSignal
        // shows the failed write did not kill it by a signal, and it reports status 1 instead.
        closed.closedOutput = true;
        const auto result = testkit::runTarnwick({option}, env, closed);
        EXPECT_EQ(result.terminatingSignal, 0) << option;
        EXPECT_EQ(result.exitStatus, 1) << option;
        EXPECT_EQ(result.standardError, "Tarnwick could not write its output; nothing more was written.\n") << option;
    }
    // When no such device can be made here, the rest of the test is skipped with the reason
    // testkit gives.
    const auto device = testkit::makeCharacterDevice(home / "full", testkit::kFullDevice);
    if (!device) GTEST_SKIP() << "the full disk: " << testkit::kNoDeviceHere;
    for (const char* option : {"--diagnose", "--locate"}) {
        testkit::RunOptions full;
        // Each mode writes its JSON to the device, which refuses the write as a full disk would,
        // and must again end with status 1.
        full.outputFile = device->string();
        EXPECT_EQ(testkit::runTarnwick({option}, env, full).exitStatus, 1) << option;
    }
}

}  // namespace
}  // namespace tarnwick

/*
 * Runs --locate and --locate-saved end to end and checks the caption bounds they print as JSON;
 * two further tests call app::printJSON directly. Each locate run gets a temporary HOME and a
 * session file path: by default the shipped mission-control-open session, or a copy with top-level
 * members replaced through sessionWith. The first test rebuilds the expected captions in process
 * with sim::MissionControlLayout from the same file and compares every edge within one point.
 * saveNames writes the names file under HOME that --locate-saved acts on. The last test checks
 * that printJSON waits for room on a full non-blocking pipe and still delivers every byte.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/json_output.h"
#include "platform/sim/capture/mission_control_layout.h"
#include "support/files.h"
#include "support/json.h"
#include "testkit/held_writing.h"
#include "testkit/run_program.h"
#include "testkit/temp_folder.h"
#include "testkit/test_environment.h"

namespace tarnwick {
namespace {

using testkit::runTarnwick;

// TARNWICK_SOURCE_DIR is fixed at build time, so the tests read the session from the source tree,
// not from a copy.
const std::string kSession = std::string(TARNWICK_SOURCE_DIR) + "/sessions/mission-control-open.json";

// All four members must be present and numeric; for example {"x": 0, "y": 0, "width": 10,
// "height": 5} gives Rect(0, 0, 10, 5).
Rect rectangle(const Value& d) {
    return Rect(*d.find("x")->toDouble(), *d.find("y")->toDouble(), *d.find("width")->toDouble(),
                *d.find("height")->toDouble());
}

class LocateTest : public ::testing::Test {
protected:
    // Unlike the diagnose fixture, session here is a path to a session file, not its text.
    testkit::ProgramResult locate(std::vector<std::string> arguments, const std::string& session = kSession) {
        return runTarnwick(arguments, {{"HOME", home.path().string()}, {"TARNWICK_SESSION", session}});
    }
    // The session with the top-level members of `edit` in place of its own (a session file may
    // hold each key once).
    std::string sessionWith(const std::string& edit) {
        // Whole top-level members are replaced, not merged. An edit of "system" with a single key
        // therefore drops every other key the shipped session had under "system".
        Value session = *json::parse(files::read(kSession));
        const Value edited = *json::parse("{" + edit + "}");
        for (const auto& [key, value] : *edited.asDictionary()) session[key] = value;
        // Every call writes the same file, so a path returned earlier holds whatever the latest
        // call wrote.
        auto path = home / "session.json";
        std::ofstream(path) << *json::write(session);
        return path.string();
    }
    testkit::TempFolder home;
};

TEST_F(LocateTest, PrintsEachDisplaysCaptionsWhereTheSessionDrewThem) {
    auto result = locate({"--locate"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(result.standardError.empty());
    ASSERT_GE(result.standardOutput.size(), 2u);
    EXPECT_EQ(result.standardOutput.back(), '\n');
    // The last character must be a line feed and the one before it must not be, so the output ends
    // with exactly one line feed.
    EXPECT_NE(result.standardOutput[result.standardOutput.size() - 2], '\n');
    auto parsed = json::parse(result.standardOutput);
    ASSERT_TRUE(parsed && parsed->asDictionary()) << result.standardOutput;
    EXPECT_EQ(*parsed->find("overlayEnabled"), Value(false));

    // What the session draws, from the same file.
    testkit::TestEnvironment env;
    env.session.loadFile(kSession);
    // Passing the same clock uptime that a run would use keeps the in-process layout comparable
    // with the program's output.
    const auto drawn = sim::MissionControlLayout::bars(env.session, env.clock.uptime());
    const auto& bars = *parsed->find("bars")->asArray();
    ASSERT_EQ(bars.size(), drawn.size());
    for (const auto& display : drawn) {
        const Value* bar = nullptr;
        for (const auto& candidate : bars)
            if (display.display.contains(rectangle(*candidate.find("frameCG")))) bar = &candidate;
        ASSERT_TRUE(bar);
        std::vector<sim::SimDesktopButton> captions;
        // Only buttons titled "Desktop …" have captions, and the labels are expected in the same
        // order as these buttons.
        for (const auto& button : display.buttons)
            if (button.title.rfind("Desktop ", 0) == 0) captions.push_back(button);
        const auto& labels = *bar->find("labels")->asArray();
        ASSERT_EQ(labels.size(), captions.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(*labels[i].find("text"), Value(captions[i].title));
            const Rect bounds = rectangle(*labels[i].find("boundsCG"));
            // Each edge may differ by up to one point from the simulated caption rectangle.
            EXPECT_NEAR(bounds.minX(), captions[i].caption.minX(), 1.0);
            EXPECT_NEAR(bounds.minY(), captions[i].caption.minY(), 1.0);
            EXPECT_NEAR(bounds.maxX(), captions[i].caption.maxX(), 1.0);
            EXPECT_NEAR(bounds.maxY(), captions[i].caption.maxY(), 1.0);
        }
    }
}

TEST_F(LocateTest, UnsupportedSituationsAreReportedInsideTheJson) {
    // Without screen capture the run still succeeds, and the reason appears under "unsupported" in
    // the JSON.
    auto denied = locate({"--locate"}, sessionWith(R"("system": {"screenCaptureAllowed": false})"));
    ASSERT_EQ(denied.exitStatus, 0);
    auto parsed = json::parse(denied.standardOutput);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->find("unsupported"), Value("Screen Recording permission required for exact rendered text bounds"));

    auto closed = locate({"--locate"}, sessionWith(R"("missionControl": {"open": false})"));
    ASSERT_EQ(closed.exitStatus, 0);
    parsed = json::parse(closed.standardOutput);
    ASSERT_TRUE(parsed && parsed->find("bars"));
    // With Mission Control closed the bars array is present but empty.
    EXPECT_TRUE(parsed->find("bars")->asArray()->empty());
}

TEST_F(LocateTest, CaptureDebugTracesOnStandardErrorAndAddsTheWholeImageComparison) {
    auto result = locate({"--locate", "--capture-debug", "--diagnose"});
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError.rfind("Checking screen access\nShareable content received: ", 0), 0u)
        << result.standardError;
    int captured = 0, recognised = 0;
    // The search resumes one character past each match, so every occurrence is counted once.
    for (size_t at = 0; (at = result.standardError.find("Captured bar ", at)) != std::string::npos; ++at) ++captured;
    for (size_t at = 0; (at = result.standardError.find("Recognized ", at)) != std::string::npos; ++at) ++recognised;
    EXPECT_EQ(captured, 2);
    EXPECT_EQ(recognised, 2);
    auto parsed = json::parse(result.standardOutput);
    ASSERT_TRUE(parsed && parsed->find("bars"));  // locating, not the diagnostic snapshot
    for (const auto& bar : *parsed->find("bars")->asArray()) {
        // With --capture-debug each bar carries the whole-image comparison and never the unmerged
        // one.
        EXPECT_TRUE(bar.find("wholeImageComparison"));
        EXPECT_FALSE(bar.find("unmergedComparison"));
    }
}

// The saved names of the session's desktops 3 and 4 ("Desktop 2" on the built-in display and
// "Desktop 4" on the studio display).
void saveNames(const testkit::TempFolder& home, const std::string& names) {
    const auto folder = home.path() / "Library/Application Support/Tarnwick";
    std::filesystem::create_directories(folder);
    // The file is a version-1 dictionary whose "names" member maps desktop identifiers to saved
    // names.
    std::ofstream(folder / "names.json") << R"({"version": 1, "names": )" << names << "}";
}

TEST_F(LocateTest, LocateSavedLocatesTheCaptionsOfTheNamedDesktopsOnly) {
    saveNames(home, R"({"1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101": "Code"})");
    auto result = locate({"--locate-saved"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_TRUE(result.standardError.empty());
    ASSERT_GE(result.standardOutput.size(), 2u);
    EXPECT_EQ(result.standardOutput.back(), '\n');
    EXPECT_NE(result.standardOutput[result.standardOutput.size() - 2], '\n');
    auto parsed = json::parse(result.standardOutput);
    ASSERT_TRUE(parsed && parsed->find("bars")) << result.standardOutput;
    // Only the studio display has a named desktop, so only its bar is read.
    const auto& bars = *parsed->find("bars")->asArray();
    ASSERT_EQ(bars.size(), 1u);
    // The studio display spans x from 1512 to 4072 and y from -200 to 1240, and the single bar
    // must lie inside it.
    EXPECT_TRUE(Rect(1512, -200, 2560, 1440).contains(rectangle(*bars[0].find("frameCG"))));
    bool found = false;
    // The flag stays true once any label reads "Desktop 4".
    for (const auto& label : *bars[0].find("labels")->asArray()) found = found || *label.find("text") == Value("Desktop 4");
    EXPECT_TRUE(found);

    // It wins over "--locate".
    auto both = locate({"--locate", "--locate-saved"});
    parsed = json::parse(both.standardOutput);
    ASSERT_TRUE(parsed && parsed->find("bars"));
    EXPECT_EQ(parsed->find("bars")->asArray()->size(), 1u);
}

// Nothing to locate: with Mission Control closed it asks for it to be opened (named desktops or
// not); open, with no desktop named, opening it would not help; open, with a desktop named, its
// geometry could not be read.
TEST_F(LocateTest, LocateSavedSaysWhyItHasNothingToLocate) {
    // The whole standard output is compared, so the pretty-printed layout and the final line feed
    // are checked too.
    const std::string closedSentence = "{\n  \"unsupported\" : \"Open Mission Control to inspect saved desktop labels\"\n}\n";
    const std::string closedSession = sessionWith(R"("missionControl": {"open": false})");
    saveNames(home, R"({"1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101": "Code"})");
    auto closed = locate({"--locate-saved"}, closedSession);
    ASSERT_EQ(closed.exitStatus, 0);
    EXPECT_EQ(closed.standardOutput, closedSentence);
    saveNames(home, R"({"0F0F0F0F-0000-4000-8000-000000000000": "Gone"})");  // no desktop of these
    // The same sentence appears whether or not the saved name matches a desktop.
    EXPECT_EQ(locate({"--locate-saved"}, closedSession).standardOutput, closedSentence);
    // At this point the names file holds only the unmatched entry, so with Mission Control open
    // none of the session's desktops counts as named.
    auto unnamed = locate({"--locate-saved"});
    EXPECT_EQ(unnamed.exitStatus, 0);
    EXPECT_EQ(unnamed.standardOutput, "{\n  \"unsupported\" : \"No desktop has a saved name to inspect\"\n}\n");
    saveNames(home, R"({"1E2D3C4B-5A69-4788-97A6-B5C4D3E2F101": "Code"})");
    // The names are restored first, so only the missing accessibility trust explains the failure
    // to read the labels.
    auto unreadable = locate({"--locate-saved"}, sessionWith(R"("system": {"accessibilityTrusted": false})"));
    EXPECT_EQ(unreadable.exitStatus, 0);
    EXPECT_EQ(unreadable.standardOutput,
              "{\n  \"unsupported\" : \"Mission Control is open, but its desktop labels could not be read\"\n}\n");
}

TEST(JsonOutputTest, ADictionaryThatIsNotJsonIsAFailureNotABareLineFeed) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // NaN has no JSON form: nothing reaches standard output, the message and a line feed go to
    // standard error, and the status is 1.
    const int status = app::printJSON(Value(Dictionary{{"seconds", std::nan("")}}), "Could not write it.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write it.\n");
    EXPECT_EQ(status, 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(app::printJSON(Value(Dictionary{{"confidence", 0.97f}}), "Could not write it."), 0);
    // The float is written as 0.97, its shortest form, rather than the longer digits of its
    // widening to double.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n  \"confidence\" : 0.97\n}\n");
}

// Standard output a pipe its reader made non-blocking and reads late: the JSON waits for room
// and arrives whole, after what filled the pipe, with a success.
TEST(JsonOutputTest, AFullNonBlockingPipeReadLateGetsTheWholeJson) {
    testkit::NonBlockingPipe pipe;
    // The pipe is filled until it takes no more, and fill returns what was written so the read can
    // check it later.
    const std::string filled = pipe.fill();
    ASSERT_FALSE(filled.empty());
    // A duplicate descriptor lets fclose below close only this stream, while the pipe object keeps
    // its own writer.
    std::FILE* out = fdopen(dup(pipe.writer()), "w");
    ASSERT_TRUE(out);
    // Three times what filled the pipe cannot fit into the room that a single drain of the pipe
    // frees.
    const std::string json(3 * filled.size(), 'j');
    app::JsonOutput output;
    // The serialiser is replaced so the exact bytes are known regardless of the value passed.
    output.serialise = [&json](const Value&) { return json; };
    output.out = out;
    std::promise<pid_t> thread;
    // The thread's id is sent through the promise so its /proc task folder can be named below.
    auto status = std::async(std::launch::async, [&] {
        thread.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
        return app::printJSON(Value(), "Could not write it.", output);
    });
    // The helper gets the writing thread's task folder, out's descriptor, a stop condition that
    // holds once printJSON has returned, and a 60-second limit.
    const bool held = testkit::waitUntilHeldWritingTo(
        "/proc/self/task/" + std::to_string(thread.get_future().get()), fileno(out),
        [&status] { return status.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(60));
    if (!held) pipe.closeReader();  // nothing more to wait for
    ASSERT_TRUE(held) << "the JSON did not wait for room";
    // The earlier bytes come first, then the whole JSON and a single line feed.
    EXPECT_EQ(pipe.read(filled.size() + json.size() + 1), filled + json + "\n");
    EXPECT_EQ(status.get(), 0);
    std::fclose(out);
}

}  // namespace
}  // namespace tarnwick

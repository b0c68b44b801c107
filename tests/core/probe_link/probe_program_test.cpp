#include "core/probe_client/probe_process.h"
#include "core/probe_client/probe_runner.h"
#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"
#include "tests/core/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace probe_link;

namespace {

struct ProbeAnswer
{
    std::vector<FromProbe> reports;
    bool spokeNonsense = false;
    std::string end; // how the probe ended: "" for exit code 0
};

// Starts the probe program as the window does, writes input, closes the probe's input and
// reads what it says until it ends.
ProbeAnswer ask(const std::string &input)
{
    ProbeProcess probe(QUILLET_PROBE_PROGRAM);
    EXPECT_EQ(probe.error(), 0);
    ProbeAnswer answer;
    if (!input.empty())
        probe.send(input);
    probe.closeInput();
    wire::FrameReader reader(LargestReportFrame);
    std::array<char, 4096> buffer{};
    for (;;) {
        if (!probe.waitReadable(10'000))
            break;
        const ssize_t got = probe.receive(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        while (auto frame = reader.next()) {
            auto report = decodeFromProbe(*frame);
            if (report)
                answer.reports.push_back(std::move(*report));
            else
                answer.spokeNonsense = true;
        }
    }
    answer.spokeNonsense = answer.spokeNonsense || reader.broken() || reader.midFrame();
    answer.end = probe.waitForEnd();
    return answer;
}

std::string sweepJobWith(std::uint8_t version)
{
    std::string bytes = encodeJob(SweepJobMessage{.range = {{1, 1, 1, 1}, {1, 1, 1, 1}},
                                                  .engine = JobEngine::Sequential,
                                                  .timeoutMs = 1000,
                                                  .retrieveMac = false,
                                                  .retrieveHostName = false,
                                                  .showArpOnly = false,
                                                  .pace = std::nullopt});
    bytes[4] = static_cast<char>(version); // the version follows the frame's length
    return bytes;
}

} // namespace

// Whatever a hostile or broken window writes, the probe sends nothing, says why it refused
// in one message and exits with code 2.
TEST(ProbeProgram, RefusesAHostileJobAndExits)
{
    std::string hugeLength("\x7f\xff\xff\xff", 4);
    hugeLength += std::string(100, 'x');
    struct Case
    {
        const char *what;
        std::string input;
    };
    for (const Case &c : {
             Case{"no job at all: the window closed at once", ""},
             Case{"garbage", "GET / HTTP/1.0\r\n\r\n"},
             Case{"a frame beyond the largest job", hugeLength},
             Case{"a job of another version", sweepJobWith(Version + 1)},
             Case{"Stop before any job", encodeStop()},
             Case{"a report where a job belongs",
                  encodeFromProbe(handover::Change{handover::LogLine{"line"}})},
             Case{"a job cut short",
                  encodeJob(PingJobMessage{"localhost", "first", 1000, true, true}).substr(0, 9)},
         }) {
        SCOPED_TRACE(c.what);
        const ProbeAnswer answer = ask(c.input);
        EXPECT_FALSE(answer.spokeNonsense);
        ASSERT_EQ(answer.reports.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<RefusedMessage>(answer.reports[0]));
        EXPECT_EQ(answer.end, "exit code 2");
    }
}

// Started by hand, from a terminal or with a file as input, it does nothing.
TEST(ProbeProgram, StartedByHandItDoesNothing)
{
    const std::string command = std::string(QUILLET_PROBE_PROGRAM) + " </dev/null >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

class StandInProbe : public TempFolderTest
{};

// A stand-in for the probe that reports counts as large as a count can be: the window's side
// takes them in one step each and is done, rather than counting up to them one by one.
TEST_F(StandInProbe, TheWindowTakesTheLargestCountsAtOnce)
{
    constexpr std::uint64_t Most = std::numeric_limits<std::uint64_t>::max();
    const std::filesystem::path reports = dir_ / "reports";
    std::ofstream(reports, std::ios::binary)
        << encodeFromProbe(ProgressMessage{.started = true,
                                           .finished = true,
                                           .sent = Most,
                                           .done = Most,
                                           .answered = Most,
                                           .errors = 0,
                                           .answeredOnlyArp = Most,
                                           .conflicts = Most,
                                           .mostAddressesOfOneCard = Most,
                                           .firstError = "",
                                           .cannotSend = "",
                                           .noSocket = std::nullopt,
                                           .addressesPerSecond = 5000,
                                           .timeoutSeconds = 1})
        << encodeFromProbe(DoneMessage{});
    const std::filesystem::path program = dir_ / "stand-in-probe";
    std::ofstream(program) << "#!/bin/sh\nexec cat '" << reports.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    RunningFlag running;
    HandOverQueue queue;
    SweepProgress progress;
    const std::uint64_t token = running.raise();
    runInProbe(
        ProbeRun{.program = program.string(),
                 .job = SweepJobMessage{.range = *parseAddressRange("198.18.0.1", "198.18.0.9"),
                                        .engine = JobEngine::Parallel,
                                        .timeoutMs = 1000,
                                        .retrieveMac = false,
                                        .retrieveHostName = false,
                                        .showArpOnly = false,
                                        .pace = std::nullopt},
                 .running = running,
                 .token = token,
                 .queue = queue,
                 .progress = &progress,
                 .switchToParallel = nullptr,
                 .pingEnded = {}});
    const SweepProgress::Reading reading = progress.read();
    EXPECT_EQ(reading.sent, Most);
    EXPECT_EQ(reading.done, Most);
    EXPECT_EQ(reading.answered, Most);
    EXPECT_EQ(reading.answeredOnlyArp, Most);
    EXPECT_TRUE(reading.finished);
    EXPECT_TRUE(reading.cannotSend.empty()) << reading.cannotSend;
}

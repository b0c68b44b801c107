#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace probe_link;

namespace {

// Cuts encoded bytes into frames the way the other side does.
std::vector<wire::Frame> framesOf(const std::string &bytes, std::size_t largest)
{
    wire::FrameReader reader(largest);
    reader.feed(bytes);
    std::vector<wire::Frame> frames;
    while (auto frame = reader.next())
        frames.push_back(*frame);
    EXPECT_FALSE(reader.broken());
    EXPECT_FALSE(reader.midFrame());
    return frames;
}

AddressRange rangeOf(const char *first, const char *last)
{
    return *parseAddressRange(first, last);
}

} // namespace

// Every job the window writes reads back as the same job, however the bytes arrive.
TEST(ProbeMessages, JobsReadBackAsTheyWereWritten)
{
    std::string longestHost;
    for (int i = 0; i < 255; ++i)
        longestHost += "\u20ac"; // the euro sign, three bytes
    const std::vector<Job> jobs = {
        SweepJobMessage{.range = rangeOf("198.18.0.1", "198.18.0.254"),
                        .engine = JobEngine::Parallel,
                        .timeoutMs = 1000,
                        .retrieveMac = true,
                        .retrieveHostName = false,
                        .showArpOnly = true,
                        .pace = std::nullopt},
        SweepJobMessage{.range = AddressRange{{0, 0, 0, 0}, {255, 255, 255, 255}},
                        .engine = JobEngine::Sequential,
                        .timeoutMs = -1,
                        .retrieveMac = false,
                        .retrieveHostName = true,
                        .showArpOnly = false,
                        .pace = 25.5},
        PingJobMessage{.host = "echo-host.lab.test",
                       .firstLine = "ICMP: Sending:56 bytes to (echo-host.lab.test)",
                       .timeoutMs = 0,
                       .retrieveMac = false,
                       .retrieveHostName = false},
        // The longest host the window's box takes: 255 characters of three bytes each.
        PingJobMessage{.host = longestHost,
                       .firstLine = "ICMP: Sending:56 bytes to (" + longestHost + ")",
                       .timeoutMs = 1000,
                       .retrieveMac = true,
                       .retrieveHostName = false},
        PingJobMessage{.host = "",
                       .firstLine = "",
                       .timeoutMs = 2147483647,
                       .retrieveMac = true,
                       .retrieveHostName = true},
    };
    for (const Job &job : jobs) {
        const std::string bytes = encodeJob(job);
        // One byte at a time: a frame is whole only once its last byte is there.
        wire::FrameReader reader(LargestJobFrame);
        std::optional<wire::Frame> frame;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_FALSE(frame) << "a frame came before its last byte";
            reader.feed(std::string_view(bytes).substr(i, 1));
            frame = reader.next();
        }
        ASSERT_TRUE(frame);
        const auto read = decodeToProbe(*frame);
        ASSERT_TRUE(read);
        ASSERT_TRUE(std::holds_alternative<Job>(*read));
        EXPECT_EQ(std::get<Job>(*read), job);
    }
    const auto controls = framesOf(encodeStop() + encodeSwitchToParallel(), LargestJobFrame);
    ASSERT_EQ(controls.size(), 2u);
    const auto stop = decodeToProbe(controls[0]);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(std::holds_alternative<StopMessage>(*stop));
    const auto switched = decodeToProbe(controls[1]);
    ASSERT_TRUE(switched);
    EXPECT_TRUE(std::holds_alternative<SwitchToParallelMessage>(*switched));
}

// What the probe reports reads back the same, several frames in one piece.
TEST(ProbeMessages, ReportsReadBackAsTheyWereWritten)
{
    const std::vector<FromProbe> reports = {
        handover::Change{handover::LogLine{"ICMP: Received 76 bytes from 198.18.0.2 in 1 msecs"}},
        handover::Change{handover::RowAdded{7, "198.18.0.2", 3}},
        handover::Change{handover::RowAdded{8, "198.18.0.3"}}, // answered only ARP
        handover::Change{handover::CellSet{7, handover::Cell::MacAddress, "02:1A:2B:3C:4D:5E"}},
        handover::Change{handover::CellSet{7, handover::Cell::HostName, "echo-host.lab.test"}},
        handover::Change{handover::NameFrom{7, NameSource::NetBios}},
        handover::Change{handover::RowMarked{7, handover::RowMark::AddressConflict,
                                             "02-1A-00-00-00-03, 02-1A-00-00-00-66"}},
        handover::Change{handover::SweepEnded{handover::SweepEnd::SocketBroke}},
        ProgressMessage{.started = true,
                        .finished = false,
                        .sent = 10,
                        .done = 8,
                        .answered = 2,
                        .errors = 1,
                        .answeredOnlyArp = 3,
                        .conflicts = 1,
                        .mostAddressesOfOneCard = 2,
                        .firstError = "ICMP: Error: Network is unreachable",
                        .cannotSend = "",
                        .noSocket = std::nullopt,
                        .addressesPerSecond = 2000,
                        .timeoutSeconds = 1},
        ProgressMessage{.started = true,
                        .finished = true,
                        .sent = 0,
                        .done = 0,
                        .answered = 0,
                        .errors = 0,
                        .answeredOnlyArp = 0,
                        .conflicts = 0,
                        .mostAddressesOfOneCard = 0,
                        .firstError = "",
                        .cannotSend = "ICMP: Error: Cannot open a raw ICMP socket: Operation not "
                                      "permitted",
                        .noSocket = NoSocketReason{SocketKind::RawSocket, EPERM},
                        .addressesPerSecond = 0,
                        .timeoutSeconds = 0},
        PingEndedMessage{.failed = true, .noSocket = true, .error = "Cannot open"},
        RefusedMessage{"too large"},
        DoneMessage{},
    };
    std::string bytes;
    for (const FromProbe &report : reports)
        bytes += encodeFromProbe(report);
    const auto frames = framesOf(bytes, LargestReportFrame);
    ASSERT_EQ(frames.size(), reports.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto read = decodeFromProbe(frames[i]);
        ASSERT_TRUE(read) << "report " << i;
        EXPECT_EQ(encodeFromProbe(*read), encodeFromProbe(reports[i])) << "report " << i;
    }
}

// A frame that no side writes is refused, never half taken.
TEST(ProbeMessages, RefusesWhatNoSideWrites)
{
    const auto withField = [](std::uint8_t kind, auto fill, std::uint8_t version = Version) {
        wire::FrameWriter frame(kind, version);
        fill(frame);
        return framesOf(frame.finish(), LargestReportFrame).at(0);
    };
    const auto sweep = [](wire::FrameWriter &f, std::int32_t lastOctet, std::uint8_t engine,
                          std::uint8_t option, std::uint8_t hasPace, double pace) {
        for (const std::int32_t octet : {198, 18, 0, 1})
            f.i32(octet);
        for (const std::int32_t octet : {198, 18, 0, lastOctet})
            f.i32(octet);
        f.u8(engine).i32(1000).u8(option).u8(1).u8(0).u8(hasPace);
        if (hasPace)
            f.f64(pace);
    };
    // A progress of these counts and this pace.
    const auto progress = [](wire::FrameWriter &f, std::uint64_t sent, std::uint64_t done,
                             std::uint64_t answered, double pace) {
        f.u8(1).u8(0).u64(sent).u64(done).u64(answered);
        for (int count = 0; count < 4; ++count)
            f.u64(0);
        f.text("").text("").u8(0).f64(pace).f64(1);
    };
    // A progress that could send nothing: no socket of the kind, for the error.
    const auto noSocketProgress = [](wire::FrameWriter &f, const std::string &line,
                                     std::uint8_t socket, std::int32_t error) {
        f.u8(1).u8(1);
        for (int count = 0; count < 7; ++count)
            f.u64(0);
        f.text("").text(line).u8(1).u8(socket).i32(error).f64(0).f64(0);
    };
    struct Case
    {
        const char *what;
        wire::Frame frame;
    };
    const std::uint8_t sweepJob = kindOf<SweepJobMessage>();
    const std::uint8_t pingJob = kindOf<PingJobMessage>();
    const std::uint8_t stop = kindOf<StopMessage>();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> toProbe = {
        {"another version", withField(
                                sweepJob, [&](auto &f) { sweep(f, 9, 0, 1, 0, 0); }, Version + 1)},
        {"an octet's end below its start",
         withField(sweepJob, [&](auto &f) { sweep(f, 0, 0, 1, 0, 0); })},
        {"an unknown engine", withField(sweepJob, [&](auto &f) { sweep(f, 9, 2, 1, 0, 0); })},
        {"an option that is no flag",
         withField(sweepJob, [&](auto &f) { sweep(f, 9, 0, 8, 0, 0); })},
        {"a pace that is no number",
         withField(sweepJob, [&](auto &f) { sweep(f, 9, 1, 1, 1, nan); })},
        {"a pace of nothing", withField(sweepJob, [&](auto &f) { sweep(f, 9, 1, 1, 1, 0); })},
        {"a byte left over", withField(sweepJob,
                                       [&](auto &f) {
                                           sweep(f, 9, 0, 1, 0, 0);
                                           f.u8(0);
                                       })},
        {"a field missing", withField(sweepJob, [](auto &f) { f.i32(198); })},
        {"a host too long",
         withField(pingJob,
                   [](auto &f) {
                       f.text(std::string(LongestHost + 1, 'a')).text("").i32(1).u8(0).u8(0);
                   })},
        {"a host with a NUL",
         withField(pingJob,
                   [](auto &f) { f.text(std::string("a\0b", 3)).text("").i32(1).u8(0).u8(0); })},
        {"a text longer than its frame", withField(pingJob, [](auto &f) { f.u32(1000); })},
        {"Stop with fields", withField(stop, [](auto &f) { f.u8(0); })},
        {"a report sent to the probe",
         withField(kindOf<handover::LogLine>(), [](auto &f) { f.text("line"); })},
        {"an unknown kind", withField(99, [](auto &) {})},
    };
    for (const Case &c : toProbe)
        EXPECT_FALSE(decodeToProbe(c.frame)) << c.what;

    const std::uint8_t progressKind = kindOf<ProgressMessage>();
    const std::vector<Case> fromProbe = {
        {"another version",
         withField(
             kindOf<handover::LogLine>(), [](auto &f) { f.text("line"); }, Version + 1)},
        {"a cell of no column",
         withField(kindOf<handover::CellSet>(), [](auto &f) { f.u64(1).u8(0).text("x"); })},
        {"a round trip neither there nor not",
         withField(kindOf<handover::RowAdded>(),
                   [](auto &f) { f.u64(1).text("198.18.0.2").u8(2).u32(3); })},
        {"a row without its round trip",
         withField(kindOf<handover::RowAdded>(), [](auto &f) { f.u64(1).text("a"); })},
        {"a round trip with a byte left over",
         withField(kindOf<handover::RowAdded>(),
                   [](auto &f) { f.u64(1).text("198.18.0.2").u8(0).u32(3); })},
        {"a name from no known source",
         withField(kindOf<handover::NameFrom>(), [](auto &f) { f.u64(1).u8(9); })},
        {"a mark of no known kind",
         withField(kindOf<handover::RowMarked>(), [](auto &f) { f.u64(1).u8(2).text(""); })},
        {"an end of no known kind",
         withField(kindOf<handover::SweepEnded>(), [](auto &f) { f.u8(4); })},
        {"an end with a byte left over",
         withField(kindOf<handover::SweepEnded>(), [](auto &f) { f.u8(0).u8(0); })},
        {"more answered than done",
         withField(progressKind, [&](auto &f) { progress(f, 5, 1, 2, 0); })},
        {"a pace below nothing",
         withField(progressKind, [&](auto &f) { progress(f, 5, 1, 1, -1); })},
        {"a socket's reason without the line that tells it",
         withField(progressKind, [&](auto &f) { noSocketProgress(f, "", 1, 1); })},
        {"a socket's reason of no error",
         withField(progressKind, [&](auto &f) { noSocketProgress(f, "line", 1, 0); })},
        {"a socket of no known kind",
         withField(progressKind, [&](auto &f) { noSocketProgress(f, "line", 3, 1); })},
        {"a flag that is no flag",
         withField(kindOf<PingEndedMessage>(), [](auto &f) { f.u8(2).u8(0).text(""); })},
        {"Done with fields", withField(kindOf<DoneMessage>(), [](auto &f) { f.u8(0); })},
        {"a job sent to the window", withField(stop, [](auto &) {})},
    };
    for (const Case &c : fromProbe)
        EXPECT_FALSE(decodeFromProbe(c.frame)) << c.what;
}

// Every field of a sweep job that a user or anyone else might set, and what the probe's
// reader makes of it: refused, or taken as written for the probe to bound (its session never
// sends faster than the engines' own figures, whatever the pace or the time-out).
TEST(ProbeMessages, ASweepJobsFieldsAreRefusedOrTakenForTheProbeToBound)
{
    struct Case
    {
        const char *what;
        std::array<std::int32_t, 4> start;
        std::array<std::int32_t, 4> end;
        std::int32_t timeoutMs;
        std::optional<double> pace;
        bool taken;
    };
    const std::array<std::int32_t, 4> first{198, 18, 0, 1};
    const std::array<std::int32_t, 4> last{198, 18, 0, 9};
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"the whole address space", {0, 0, 0, 0}, {255, 255, 255, 255}, 1000, {}, true},
        {"an octet below 0", {198, 18, 0, -1}, last, 1000, {}, false},
        {"an octet's end above 255", first, {198, 18, 0, 256}, 1000, {}, false},
        {"an octet far above 255", first, {198, 18, 0, 2147483647}, 1000, {}, false},
        {"a first octet above 255", {256, 18, 0, 1}, {300, 18, 0, 9}, 1000, {}, false},
        {"a time-out of 0", first, last, 0, {}, true},
        {"a negative time-out", first, last, -2147483647 - 1, {}, true},
        {"the longest time-out", first, last, 2147483647, {}, true},
        {"a pace far above the engine's", first, last, 1000, 1e300, true},
        {"a pace below the engine's", first, last, 1000, 20.0, true},
        {"the largest pace", first, last, 1000, std::numeric_limits<double>::max(), true},
        {"an infinite pace", first, last, 1000, infinity, false},
        {"a pace that is no number", first, last, 1000, nan, false},
        {"a negative pace", first, last, 1000, -5.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto frames = framesOf(encodeJob(SweepJobMessage{.range = {c.start, c.end},
                                                               .engine = JobEngine::Parallel,
                                                               .timeoutMs = c.timeoutMs,
                                                               .retrieveMac = true,
                                                               .retrieveHostName = true,
                                                               .showArpOnly = false,
                                                               .pace = c.pace}),
                                     LargestJobFrame);
        ASSERT_EQ(frames.size(), 1u);
        const auto read = decodeToProbe(frames[0]);
        ASSERT_EQ(read.has_value(), c.taken);
        if (!read)
            continue;
        const auto &job = std::get<SweepJobMessage>(std::get<Job>(*read));
        EXPECT_EQ(job.range.firstOctets, c.start);
        EXPECT_EQ(job.range.lastOctets, c.end);
        EXPECT_EQ(job.timeoutMs, c.timeoutMs);
        EXPECT_EQ(job.pace, c.pace);
    }
}

// A length of nothing or beyond the limit breaks the stream for good.
TEST(ProbeMessages, AStreamWithAnImpossibleLengthIsBrokenForGood)
{
    for (const std::string &bytes : {std::string("\0\0\0\0", 4), std::string("\0\0\x08\x01", 4),
                                     std::string("hello world\n")}) {
        wire::FrameReader reader(LargestJobFrame);
        reader.feed(bytes);
        EXPECT_FALSE(reader.next());
        EXPECT_TRUE(reader.broken());
        reader.feed(encodeStop());
        EXPECT_FALSE(reader.next()) << "nothing after a broken length is trusted";
    }
}

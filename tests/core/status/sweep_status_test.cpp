#include "core/status/sweep_status.h"
#include "core/status/time_left.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Duration = TimeLeftEstimator::Duration;

namespace {

constexpr std::uint64_t Largest = std::numeric_limits<std::uint64_t>::max();

// A sweep on a synthetic clock: each stretch of addresses costs its own time per address. It
// is read every quarter second, as the window does, and each reading is checked against the
// time that is really left.
struct Stretch
{
    std::uint64_t addresses;
    Duration each;
};

struct Sweep
{
    std::vector<Stretch> stretches;

    std::uint64_t total() const
    {
        std::uint64_t sum = 0;
        for (const auto &stretch : stretches)
            sum += stretch.addresses;
        return sum;
    }
    Duration length() const
    {
        Duration sum{};
        for (const auto &stretch : stretches)
            sum += stretch.each * static_cast<std::int64_t>(stretch.addresses);
        return sum;
    }
    // Addresses done by time t and when the last of them was done.
    std::pair<std::uint64_t, Duration> doneBy(Duration t) const
    {
        std::uint64_t done = 0;
        Duration at{};
        for (const auto &stretch : stretches) {
            const auto fit = std::min<std::uint64_t>(stretch.addresses, (t - at) / stretch.each);
            done += fit;
            at += stretch.each * static_cast<std::int64_t>(fit);
            if (fit < stretch.addresses)
                break;
        }
        return {done, at};
    }
};

// How far off the estimate is, as a share of the time really left, at each reading from
// `from` on until the sweep's last second; the largest miss.
double largestMiss(const Sweep &sweep, Duration from)
{
    TimeLeftEstimator estimator;
    double miss = 0;
    const Duration end = sweep.length();
    for (Duration now = 250ms; now < end - 1s; now += 250ms) {
        const auto [done, lastDoneAt] = sweep.doneBy(now);
        estimator.observe(done, lastDoneAt);
        const auto left = estimator.secondsLeft(static_cast<double>(sweep.total() - done), now);
        if (now < from)
            continue;
        EXPECT_TRUE(left);
        const double truth = std::chrono::duration<double>(end - now).count();
        miss = std::max(miss, std::abs(left.value_or(0) - truth) / truth);
    }
    return miss;
}

// The seconds a status line's "about N s left" or "about N min left" tells.
double secondsTold(const std::string &text)
{
    const auto about = text.find("about ");
    if (about == std::string::npos)
        return -1;
    std::string number;
    std::size_t at = about + 6;
    for (; at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == ',');
         ++at)
        if (text[at] != ',')
            number += text[at];
    const std::string unit = text.substr(at + 1, text.find(' ', at + 1) - at - 1);
    return std::stod(number) * (unit == "min" ? 60 : unit == "h" ? 3600 : 1);
}

} // namespace

TEST(TimeLeftEstimator, FollowsWhatTheAddressesCostWithinAFewSeconds)
{
    const struct
    {
        const char *name;
        Sweep sweep;
        Duration settledAfter; // from the start
        double mostMiss;
    } cases[] = {
        {"uniform, answering hosts at 1 ms", {{{60'000, 1ms}}}, 2s, 0.02},
        {"uniform, silence at a 200 ms time-out", {{{254, 200ms}}}, 2s, 0.02},
        {"uniform, silence at a 1 s time-out", {{{60, 1s}}}, 3s, 0.02},
        // The live segment's cheap addresses must not hide what the silent ones cost.
        {"live, then silent", {{{2'000, 1ms}, {200, 200ms}}}, 2s + 3s, 0.15},
        {"silent, then live", {{{20, 200ms}, {20'000, 1ms}}}, 4s + 3s, 0.15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(largestMiss(c.sweep, c.settledAfter), c.mostMiss);
    }
}

TEST(TimeLeftEstimator, SaysNothingBeforeTheFirstAddressAndNeverANegativeTime)
{
    TimeLeftEstimator estimator;
    EXPECT_FALSE(estimator.secondsLeft(254, 100ms));
    estimator.observe(1, 200ms);
    EXPECT_DOUBLE_EQ(*estimator.secondsLeft(253, 200ms), 253 * 0.2);
    // The address under way already took longer than the mean: the estimate grows with it.
    const double later = *estimator.secondsLeft(253, 1200ms);
    EXPECT_GT(later, 253 * 0.2);
    EXPECT_DOUBLE_EQ(*estimator.secondsLeft(0, 5s), 0.0);
    EXPECT_GE(*estimator.secondsLeft(1, 1h), 0.0);
    // The largest ranges stay finite.
    EXPECT_TRUE(std::isfinite(*estimator.secondsLeft(static_cast<double>(Largest), 1s)));
}

TEST(SweepStatusTexts, FormatCountsSharesAndTimesOfAnySize)
{
    const std::pair<std::string, std::string> cases[] = {
        {countText(0), "0"},
        {countText(999), "999"},
        {countText(65'024), "65,024"},
        {countText(Largest), "18,446,744,073,709,551,615"},
        {totalText(254), "254"},
        {totalText(std::nullopt), "more than 18 quintillion"},
        {percentText(0, 254), "0 %"},
        {percentText(130, 254), "51 %"},
        {percentText(253, 254), "99 %"},
        {percentText(254, 254), "100 %"},
        {percentText(Largest - 1, Largest), "99 %"},
        {percentText(Largest, Largest), "100 %"},
        {percentText(Largest, std::nullopt), "0 %"},
        {elapsedText(0.04), "0.0 s"},
        {elapsedText(50.94), "50.9 s"},
        {elapsedText(125), "2 min 5 s"},
        {elapsedText(3 * 3600 + 12 * 60 + 5), "3 h 12 min"},
        {timeLeftText(0), "about 1 s left"},
        {timeLeftText(24.1), "about 25 s left"},
        {timeLeftText(300), "about 5 min left"},
        {timeLeftText(3 * 3600), "about 3 h left"},
        {timeLeftText(12 * 86400), "about 12 days left"},
        {timeLeftText(9000 * 365.25 * 86400), "about 9,000 years left"},
        {timeLeftText(1e300, true), "more than 1,000,000,000,000,000,000 years left"},
        {timeLeftText(-5), "about 1 s left"},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// The time left is told once the sweep has run a second and a few addresses after it; the
// first estimate told is then close, also where the first addresses cost much more.
TEST(SweepStatus, FirstTimeLeftWaitsForASecondAndAFewAddresses)
{
    const struct
    {
        const char *name;
        Sweep sweep;
        Duration firstToldAt;
        double mostMiss;
    } cases[] = {
        {"answering hosts at 0.45 ms", {{{65'024, 450us}}}, 1250ms, 0.1},
        {"slow first look-ups, then answering hosts", {{{3, 300ms}, {65'021, 450us}}}, 1250ms, 0.1},
        {"silence at a 200 ms time-out", {{{254, 200ms}}}, 1750ms, 0.1},
        {"silence at a 1 s time-out", {{{60, 1s}}}, 4s, 0.1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SweepStatus status(c.sweep.total());
        std::optional<Duration> toldAt;
        double miss = 0;
        for (Duration now = 250ms; now < c.sweep.length() && !toldAt; now += 250ms) {
            const auto [done, lastDoneAt] = c.sweep.doneBy(now);
            SweepProgress::Reading reading;
            reading.started = true;
            reading.done = done;
            reading.lastDoneAt = lastDoneAt;
            reading.now = now;
            const std::string text = status.running(reading).whole();
            if (text.find(" left") == std::string::npos)
                continue;
            toldAt = now;
            const double truth = std::chrono::duration<double>(c.sweep.length() - now).count();
            miss = std::abs(secondsTold(text) - truth) / truth;
        }
        EXPECT_EQ(toldAt, c.firstToldAt);
        EXPECT_LE(miss, c.mostMiss);
    }
}

TEST(SweepStatus, RunningEndedAndStoppedLines)
{
    SweepProgress::Reading reading;
    reading.started = true;
    reading.done = 130;
    reading.answered = 2;
    reading.lastDoneAt = 26s;
    reading.now = 26s;

    SweepStatus status(254);
    SweepProgress::Reading afterOneSecond = reading;
    afterOneSecond.done = 5;
    afterOneSecond.lastDoneAt = afterOneSecond.now = 1s;
    EXPECT_EQ(status.running(afterOneSecond).whole(), "5 of 254 \u00b7 1 % \u00b7 2 up");
    EXPECT_EQ(status.running(reading).whole(),
              "130 of 254 \u00b7 51 % \u00b7 2 up \u00b7 about 25 s left");
    EXPECT_EQ(status.stopped(reading), "Stopped after 130 of 254 \u00b7 2 answered");
    reading.done = 254;
    reading.lastDoneAt = 50'900ms;
    EXPECT_EQ(status.ended(reading, handover::SweepEnd::WentThrough).whole(),
              "254 addresses in 50.9 s \u00b7 2 answered");
    reading.done = 1;
    reading.answered = 1;
    reading.lastDoneAt = 3ms;
    EXPECT_EQ(SweepStatus(1).ended(reading, handover::SweepEnd::WentThrough).whole(),
              "1 address in 0.0 s \u00b7 1 answered");

    // Before the worker has done an address there is no estimate yet.
    EXPECT_EQ(SweepStatus(254).running({}).whole(), "0 of 254 \u00b7 0 % \u00b7 0 up");

    // A range beyond 64 bits: the addresses left are at least those up to the largest count.
    SweepStatus huge(std::nullopt);
    SweepProgress::Reading first;
    first.started = true;
    first.now = 1s;
    huge.running(first);
    reading.done = 1000;
    reading.answered = 0;
    reading.lastDoneAt = 1s;
    reading.now = 1s;
    EXPECT_EQ(huge.running(reading).whole(),
              "1,000 of more than 18 quintillion \u00b7 0 % \u00b7 0 "
              "up \u00b7 more than 584,542,046 years left");
    EXPECT_EQ(huge.stopped(reading),
              "Stopped after 1,000 of more than 18 quintillion \u00b7 0 answered");
}

// A sweep that could send nothing says so rather than "0 addresses in 0.0 s".
TEST(SweepStatus, ASweepThatCouldNotSendSaysWhy)
{
    SweepProgress progress;
    progress.begin();
    progress.cannotSend("ICMP: Error: Cannot open an ICMP socket: Operation not permitted (allow "
                        "ICMP with sysctl net.ipv4.ping_group_range or setcap cap_net_raw+ep on "
                        "the program)",
                        NoSocketReason{SocketKind::Automatic, EPERM});
    progress.finish();
    const SweepProgress::Reading reading = progress.read();
    EXPECT_EQ(SweepStatus(5).ended(reading, handover::SweepEnd::CouldNotSend).whole(),
              "Could not sweep: no ICMP socket (Operation not permitted)");
    EXPECT_EQ(couldNotStartText("ICMP: Error: Cannot open a raw ICMP socket: Operation not "
                                "permitted; run as root.",
                                NoSocketReason{SocketKind::RawSocket, EPERM}),
              "Could not sweep: no raw ICMP socket (Operation not permitted)");
    EXPECT_EQ(couldNotStartText("ICMP: Error: ICMP socket unavailable"),
              "Could not sweep: ICMP socket unavailable");
}

// With many echoes in flight, addresses finish in bursts that say little about the rest; the
// worker's pace does: the addresses left at that pace, and the time-out of the last one.
TEST(SweepStatus, AParallelSweepEstimatesFromItsPaceAndTheTimeOut)
{
    SweepProgress::Reading reading;
    reading.started = true;
    reading.done = 24;
    reading.lastDoneAt = 1s;
    reading.now = 1s;
    reading.addressesPerSecond = 5000;
    reading.timeoutSeconds = 1;
    EXPECT_EQ(SweepStatus(65'024).running(reading).whole(),
              "24 of 65,024 \u00b7 0 % \u00b7 0 up \u00b7 about 14 s left");
}

// A sweep whose addresses ended in errors counts them with the first one's reason; the
// tooltip has the log's whole line.
TEST(SweepStatus, ASweepWithErrorsSaysWhy)
{
    SweepProgress progress;
    progress.begin();
    const std::string line =
        "ICMP: Error: Cannot send an echo request to 198.18.9.1: Network is unreachable.";
    for (const auto &failure : {line, line + "x", line + "y"}) {
        progress.echoSent();
        progress.addressFailed(failure);
        progress.addressDone(false);
    }
    progress.finish();
    const StatusLine ended = SweepStatus(3).ended(progress.read(), handover::SweepEnd::WentThrough);
    EXPECT_TRUE(
        ended.whole().ends_with(" \u00b7 0 answered \u00b7 3 errors: Network is unreachable"))
        << ended.whole();
    EXPECT_EQ(ended.details, line);

    EXPECT_EQ(errorReason("ICMP: Error: Cannot resolve \"x\": Host not found."), "Host not found");
    EXPECT_EQ(errorReason("no colon at all"), "no colon at all");
}

TEST(SweepStatus, ThePermissionFixNamesTheProgram)
{
    // "ICMP: Error: Cannot open an ICMP socket: Operation not permitted (allow ICMP with ...)"
    const NoSocketReason refused{SocketKind::Automatic, EPERM};
    EXPECT_EQ(permissionFixCommand(refused, "/usr/bin/quillet"),
              "sudo setcap cap_net_raw+ep /usr/bin/quillet");
    EXPECT_EQ(permissionFixCommand(refused, "/home/me/my build/quillet"),
              "sudo setcap cap_net_raw+ep '/home/me/my build/quillet'");
    EXPECT_EQ(permissionFixCommand(refused, "/tmp/it's/quillet"),
              "sudo setcap cap_net_raw+ep '/tmp/it'\\''s/quillet'");
    EXPECT_EQ(
        permissionFixCommand(NoSocketReason{SocketKind::Automatic, EMFILE}, "/usr/bin/quillet"),
        "");
}

// The advice names the probe program, which alone may hold the capability, and never the
// window; with no probe program there it says so, and how to get it back.
TEST(SweepStatus, ThePermissionAdviceNamesTheProbeOrSaysItIsMissing)
{
    const NoSocketReason refused{SocketKind::RawSocket, EPERM};
    const std::string installed = "/usr/libexec/quillet/quillet-probe";
    const std::string missing = "The probe program that may hold this permission, "
                                "/usr/libexec/quillet/quillet-probe, is missing: reinstalling "
                                "the quillet package brings it back.";
    struct Case
    {
        const char *what;
        std::optional<NoSocketReason> noSocket;
        std::optional<std::string> probe;
        std::string advice;
    };
    const std::vector<Case> cases = {
        {"installed", refused, installed,
         "To allow it: sudo setcap cap_net_raw+ep /usr/libexec/quillet/quillet-probe"},
        {"beside a build's window", NoSocketReason{SocketKind::Automatic, EACCES},
         "/home/me/my build/quillet-probe",
         "To allow it: sudo setcap cap_net_raw+ep '/home/me/my build/quillet-probe'"},
        {"missing", refused, std::nullopt, missing},
        {"no permission asked for", NoSocketReason{SocketKind::RawSocket, EMFILE}, installed, ""},
        {"missing, no permission asked for", NoSocketReason{SocketKind::RawSocket, EMFILE},
         std::nullopt, ""},
        {"no socket reason", std::nullopt, std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(permissionAdvice(c.noSocket, c.probe, installed), c.advice) << c.what;
}

// After Stop the line says how many echoes are still out and by when the last of them ends:
// a synthetic clock, the last echo sent at 10.2 s with a time-out of 2 s.
TEST(SweepStatus, StoppingSaysWhatItWaitsFor)
{
    SweepProgress::Reading reading;
    reading.started = true;
    reading.sent = 1'300;
    reading.done = 488;
    reading.lastSentAt = 10'200ms;
    reading.now = 10'300ms;
    EXPECT_EQ(SweepStatus::stopping(reading, 2000),
              "Stopping: 812 echoes already sent finish within 2 s");
    reading.now = 11'500ms;
    EXPECT_EQ(SweepStatus::stopping(reading, 2000),
              "Stopping: 812 echoes already sent finish within 1 s");
    reading.now = 14s; // late, with a name still to come: never less than a second
    EXPECT_EQ(SweepStatus::stopping(reading, 2000),
              "Stopping: 812 echoes already sent finish within 1 s");
    // The sequential sweep's one echo.
    reading.sent = 489;
    reading.now = 10'300ms;
    EXPECT_EQ(SweepStatus::stopping(reading, 5000),
              "Stopping: 1 echo already sent finishes within 5 s");
}

// A sweep of one address at a time that still needs long tells the time a parallel sweep of
// the same range would take, estimated as the parallel line would.
TEST(SweepStatus, ALongSequentialSweepHintsAtTheParallelOne)
{
    SweepStatus status(65'024);
    status.setParallelPace(5000, 1);
    SweepProgress::Reading reading;
    reading.started = true;
    reading.lastDoneAt = reading.now = 1s;
    status.running(reading);
    // Four addresses of 1 s each: about 18 h left; in parallel 65,020 / 5,000 + 1 = 14 s.
    reading.done = 4;
    reading.lastDoneAt = reading.now = 5s;
    EXPECT_EQ(status.running(reading).whole(),
              "4 of 65,024 \u00b7 0 % \u00b7 0 up \u00b7 about 18 h left \u00b7 Options \u203a "
              "Parallel Sweep: about 15 s");

    // No hint once little is left.
    SweepStatus shortOne(40);
    shortOne.setParallelPace(5000, 1);
    SweepProgress::Reading start;
    start.started = true;
    start.lastDoneAt = start.now = 1s;
    shortOne.running(start);
    EXPECT_EQ(shortOne.running(reading).whole(),
              "4 of 40 \u00b7 10 % \u00b7 0 up \u00b7 about 36 s left \u00b7 Options \u203a "
              "Parallel Sweep: about 2 s");
    reading.done = 14;
    reading.lastDoneAt = reading.now = 15s;
    EXPECT_EQ(shortOne.running(reading).whole(),
              "14 of 40 \u00b7 35 % \u00b7 0 up \u00b7 about 26 s left");
}

// What ARP told beside the echoes goes into the summary, whether or not the table lists it.
TEST(SweepStatus, TheSummaryTellsWhatArpSaw)
{
    struct Case
    {
        std::uint64_t onlyArp;
        std::uint64_t conflicts;
        std::uint64_t mostOfOneCard;
        std::string tail;
    };
    const Case cases[] = {
        {0, 0, 1, ""},
        {3, 0, 1, " \u00b7 3 more answer only ARP"},
        {0, 1, 2, " \u00b7 1 address conflict"},
        {1, 2, 63, " \u00b7 1 more answer only ARP \u00b7 2 address conflicts"},
        {65'000, 0, 65'000,
         " \u00b7 65,000 more answer only ARP \u00b7 one card answers for "
         "65,000 addresses"},
    };
    for (const Case &c : cases) {
        SweepProgress::Reading reading;
        reading.started = true;
        reading.done = 254;
        reading.answered = 20;
        reading.lastDoneAt = 1'100ms;
        reading.answeredOnlyArp = c.onlyArp;
        reading.conflicts = c.conflicts;
        reading.mostAddressesOfOneCard = c.mostOfOneCard;
        EXPECT_EQ(SweepStatus(254).ended(reading, handover::SweepEnd::WentThrough).whole(),
                  "254 addresses in 1.1 s \u00b7 20 answered" + c.tail);
    }
}

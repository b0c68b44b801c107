// Measures how fast Quillet sweeps and generates, each figure side by side with its
// reference in the same run, and prints one table. Runs inside the network lab only:
//
//   tests/lab/lab.sh build/bench/quillet_bench [--runs N] [--smoke]
//
// --smoke runs every figure once on tiny sizes, to show that the benchmark still works.

#include "bench/bare_echo_loop.h"
#include "bench/bench_sizes.h"
#include "bench/child_process.h"
#include "bench/core_sweep_run.h"
#include "bench/figure_table.h"
#include "bench/key_values.h"
#include "bench/stopwatch.h"
#include "tests/lab/lab_hosts.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int SweepTimeoutMs = 1000; // the program's own default
constexpr double KbPerMb = 1024;

AddressRange rangeOf(const std::string &first, const std::string &last)
{
    const auto range = parseAddressRange(first, last);
    if (!range) {
        std::cerr << "quillet_bench: not a range: " << first << " to " << last << '\n';
        std::exit(2);
    }
    return *range;
}

std::uint64_t addressesBetween(const std::string &first, const std::string &last)
{
    return addressCount(rangeOf(first, last)).value_or(0);
}

// fping reads its targets from a file, one address a line, in the sweep's order.
std::filesystem::path writeTargetFile(const AddressRange &range)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quillet_bench_" + std::to_string(getpid()));
    std::ofstream file(path);
    RangeWalker walker(range);
    Octets address;
    while (walker.next(address))
        file << dottedText(address) << '\n';
    return path;
}

// The core sweep, the bare loop, fping and the whole window in turn, round after round, so
// that the machine's ups and downs fall on all of them alike.
void measureSweeps(const BenchSizes &sizes, const std::string &here, FigureResults &results)
{
    const AddressRange range = rangeOf(sizes.sweepFirst, sizes.sweepLast);
    const std::uint64_t count = results.sweepAddresses;
    // Every answering address hands over its sending and reply lines, a row and two cells.
    const std::uint64_t changes = 5 * count + 1;
    const std::filesystem::path targets = writeTargetFile(range);

    // One unmeasured round, so that the first measured one finds code and caches warm.
    bareEchoLoop(range, SweepTimeoutMs);
    runCoreSweep(range, SweepTimeoutMs);

    for (int run = 1; run <= sizes.runs; ++run) {
        const CoreSweepOutcome core = runCoreSweep(range, SweepTimeoutMs);
        results.coreSweep.add(core.seconds, core.changes == changes);

        const Stopwatch bareWatch;
        const std::uint64_t replies = bareEchoLoop(range, SweepTimeoutMs);
        results.bareEchoLoop.add(bareWatch.seconds(), replies == count);

        const ChildOutcome fping =
            runChild({"fping", "-c1", "-i0", "-t500", "-q", "-f", targets.string()}, false);
        results.fping.add(fping.seconds, fping.exitCode == 0);

        std::cerr << "  sweep round " << run << ": core " << secondsText(core.seconds) << ", bare "
                  << secondsText(results.bareEchoLoop.values.back()) << ", fping "
                  << secondsText(fping.seconds);
        for (std::size_t i = 0; i < sizes.windowLasts.size(); ++i) {
            const ChildOutcome window = runChild(
                {here + "/bench_window_sweep", sizes.sweepFirst, sizes.windowLasts[i]}, true);
            auto values = keyValues(window.output);
            const bool whole = window.exitCode == 0;
            WindowSweepFigures &figures = results.windowSweeps[i];
            figures.seconds.add(values["seconds"], whole);
            figures.heartbeatGap.add(values["longest_gap_ms"], whole);
            figures.startupPeak.add(values["startup_peak_kb"] / KbPerMb, whole);
            figures.peak.add(values["peak_kb"] / KbPerMb, whole);
            figures.peakGrowth.add((values["peak_kb"] - values["startup_peak_kb"]) / KbPerMb,
                                   whole);
            std::cerr << ", window " << figures.addresses << " " << secondsText(values["seconds"]);
        }
        std::cerr << '\n';
    }
    std::filesystem::remove(targets);
}

void measureTimeOut(const BenchSizes &sizes, FigureResults &results)
{
    const AddressRange range = rangeOf(sizes.silentFirst, sizes.silentLast);
    // Every silent address hands over its sending line and its "Cannot ping host" line.
    const std::uint64_t changes = 2 * results.silentAddresses + 1;
    for (int run = 1; run <= sizes.runs; ++run) {
        const CoreSweepOutcome sweep = runCoreSweep(range, sizes.silentTimeoutMs);
        results.silentSweep.add(sweep.seconds, sweep.changes == changes);
    }
}

void measureGenerate(const BenchSizes &sizes, const std::string &here, FigureResults &results)
{
    const std::string program = here + "/bench_wizard_generate";
    for (int run = 1; run <= sizes.runs; ++run) {
        const ChildOutcome wizard =
            runChild({program, "generate", sizes.wizardFirst, sizes.wizardLast}, true);
        auto values = keyValues(wizard.output);
        results.generate.add(values["seconds"], wizard.exitCode == 0);
        results.generateGap.add(values["longest_gap_ms"], wizard.exitCode == 0);

        const ChildOutcome plain =
            runChild({program, "reference", sizes.wizardFirst, sizes.wizardLast}, true);
        results.setPlainText.add(keyValues(plain.output)["seconds"], plain.exitCode == 0);

        std::cerr << "  Generate round " << run << ": Generate " << secondsText(values["seconds"])
                  << ", setPlainText " << secondsText(results.setPlainText.values.back()) << '\n';
    }
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSizes sizes;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--smoke") {
            sizes = BenchSizes::smoke();
            smoke = true;
        } else if (option == "--runs" && i + 1 < argc) {
            sizes.runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::cerr << "usage: " << argv[0] << " [--runs N] [--smoke]\n";
            return 2;
        }
    }
    if (!lab::present()) {
        std::cerr << "quillet_bench: runs only inside the network lab: bench/run.sh\n";
        return 2;
    }
    const std::string here = std::filesystem::canonical("/proc/self/exe").parent_path();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform's warnings about what it cannot do would drown the progress.
    setenv("QT_LOGGING_RULES", "default.warning=false", 1);

    // Only the lab client's routing table changes, and the lab goes away afterwards.
    const std::string route =
        std::string("ip route replace ") + SilentNetwork + " via " + lab::SilentHost;
    if (std::system(route.c_str()) != 0) {
        std::cerr << "quillet_bench: cannot route " << SilentNetwork << " to the silent host\n";
        return 1;
    }

    FigureResults results;
    results.runs = sizes.runs;
    results.sweepAddresses = addressesBetween(sizes.sweepFirst, sizes.sweepLast);
    for (const std::string &last : sizes.windowLasts) {
        WindowSweepFigures &window = results.windowSweeps.emplace_back();
        window.addresses = addressesBetween(sizes.sweepFirst, last);
    }
    results.silentAddresses = addressesBetween(sizes.silentFirst, sizes.silentLast);
    results.silentTimeoutMs = sizes.silentTimeoutMs;
    results.generateAddresses = addressesBetween(sizes.wizardFirst, sizes.wizardLast);
    std::cerr << "quillet_bench: " << sizes.runs << " run(s) of each figure\n";

    measureSweeps(sizes, here, results);
    measureTimeOut(sizes, results);
    measureGenerate(sizes, here, results);
    if (smoke)
        std::cout << "Smoke run on tiny sizes: it shows that every figure still runs; the "
                     "figures themselves mean nothing.\n";
    printFigureTable(results, std::cout);

    if (!results.complete()) {
        std::cerr << "quillet_bench: some runs did not do their whole work (INCOMPLETE)\n";
        return 1;
    }
    return 0;
}

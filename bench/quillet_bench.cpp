// Measures how fast Quillet sweeps and generates, each figure side by side with its
// reference in the same run, and prints one table. Runs inside the network lab only:
//
//   tests/lab/lab.sh build/bench/quillet_bench [--runs N] [--smoke]
//
// --smoke runs every figure once on tiny sizes, to show that the benchmark still works.

#include "address_range.h"
#include "bare_echo_loop.h"
#include "child_process.h"
#include "core_sweep_run.h"
#include "lab/lab_hosts.h"
#include "measurements.h"
#include "stopwatch.h"
#include "text_table.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Sizes
{
    int runs = 5;
    // Answered by the lab client's own loopback.
    std::string sweepFirst = "127.0.0.1";
    std::string sweepLast = "127.0.255.254";
    // Routed to the lab's silent host, which drops them without a word.
    std::string silentFirst = "198.18.2.1";
    std::string silentLast = "198.18.2.20";
    int silentTimeoutMs = 50;
    // 16 × 250 × 250 = 1,000,000 addresses.
    std::string wizardFirst = "10.0.0.1";
    std::string wizardLast = "10.15.249.250";
};

Sizes SmokeSizes()
{
    Sizes sizes;
    sizes.runs = 1;
    sizes.sweepLast = "127.0.0.20";
    sizes.silentLast = "198.18.2.2";
    sizes.wizardLast = "10.1.200.250"; // 100,500: still asks first and fills in steps
    return sizes;
}

const char *const SilentNetwork = "198.18.2.0/24";
const double MegabytesPerKb = 1.0 / 1024;

AddressRange Range(const std::string &first, const std::string &last)
{
    const auto range = ParseAddressRange(first, last);
    if (!range) {
        std::cerr << "quillet_bench: not a range: " << first << " to " << last << '\n';
        std::exit(2);
    }
    return *range;
}

std::uint64_t Count(const AddressRange &range)
{
    return AddressCount(range).value_or(0);
}

std::string WriteTargetFile(const AddressRange &range)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quillet_bench_" + std::to_string(getpid()));
    std::ofstream file(path);
    RangeWalker walker(range);
    Octets address;
    while (walker.Next(address))
        file << DottedText(address) << '\n';
    return path;
}

// The key=value lines that the window benchmarks print.
std::map<std::string, double> Values(const std::string &output)
{
    std::map<std::string, double> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::atof(line.c_str() + equals + 1);
    }
    return values;
}

std::string Verdict(bool met, const Measurements &figure, const Measurements &reference)
{
    if (!figure.complete || !reference.complete)
        return "INCOMPLETE";
    return met ? "met" : "MISSED";
}

std::string WithWorst(const std::string &median, const std::string &worst, int runs)
{
    return runs > 1 ? median + " (worst " + worst + ")" : median;
}

} // namespace

int main(int argc, char *argv[])
{
    Sizes sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--smoke") {
            sizes = SmokeSizes();
        } else if (option == "--runs" && i + 1 < argc) {
            sizes.runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::cerr << "usage: " << argv[0] << " [--runs N] [--smoke]\n";
            return 2;
        }
    }
    if (!lab::Present()) {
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

    const AddressRange sweepRange = Range(sizes.sweepFirst, sizes.sweepLast);
    const AddressRange silentRange = Range(sizes.silentFirst, sizes.silentLast);
    const AddressRange wizardRange = Range(sizes.wizardFirst, sizes.wizardLast);
    const std::uint64_t sweepCount = Count(sweepRange);
    const std::uint64_t silentCount = Count(silentRange);
    const std::uint64_t wizardCount = Count(wizardRange);
    const std::string targets = WriteTargetFile(sweepRange);
    // Every answering address hands over its sending and reply lines, a row and two cells.
    const auto answeredChanges = [](std::uint64_t count) { return 5 * count + 1; };
    const auto silentChanges = [](std::uint64_t count) { return 2 * count + 1; };
    constexpr int SweepTimeoutMs = 1000; // the program's own default

    std::cerr << "quillet_bench: " << sizes.runs << " run(s); sweep of " << sweepCount
              << " addresses, " << silentCount << " silent ones, Generate of " << wizardCount
              << " lines\n";

    // One unmeasured round, so that the first measured one finds code and caches warm.
    BareEchoLoop(sweepRange, SweepTimeoutMs);
    RunCoreSweep(sweepRange, SweepTimeoutMs);

    Measurements core, bare, fping, window, gaps, startupPeak, peak, growth;
    for (int run = 0; run < sizes.runs; ++run) {
        const CoreSweepOutcome sweep = RunCoreSweep(sweepRange, SweepTimeoutMs);
        core.Add(sweep.seconds, sweep.changes == answeredChanges(sweepCount));

        const Stopwatch bareWatch;
        const std::uint64_t replies = BareEchoLoop(sweepRange, SweepTimeoutMs);
        bare.Add(bareWatch.Seconds(), replies == sweepCount);

        const ChildOutcome reference =
            RunChild({"fping", "-c1", "-i0", "-t500", "-q", "-f", targets}, false);
        fping.Add(reference.seconds, reference.exitCode == 0);

        const ChildOutcome whole =
            RunChild({here + "/bench_window_sweep", sizes.sweepFirst, sizes.sweepLast}, true);
        auto values = Values(whole.output);
        const bool wholeOk = whole.exitCode == 0;
        window.Add(values["seconds"], wholeOk);
        gaps.Add(values["longest_gap_ms"], wholeOk);
        startupPeak.Add(values["startup_peak_kb"] * MegabytesPerKb, wholeOk);
        peak.Add(values["peak_kb"] * MegabytesPerKb, wholeOk);
        growth.Add((values["peak_kb"] - values["startup_peak_kb"]) * MegabytesPerKb, wholeOk);
        std::cerr << "  round " << run + 1 << ": core " << SecondsText(sweep.seconds) << ", bare "
                  << SecondsText(bare.values.back()) << ", fping " << SecondsText(reference.seconds)
                  << ", window " << SecondsText(window.values.back()) << '\n';
    }
    std::filesystem::remove(targets);

    Measurements silent;
    for (int run = 0; run < sizes.runs; ++run) {
        const CoreSweepOutcome sweep = RunCoreSweep(silentRange, sizes.silentTimeoutMs);
        silent.Add(sweep.seconds, sweep.changes == silentChanges(silentCount));
    }
    const double silentReference = static_cast<double>(silentCount) * sizes.silentTimeoutMs / 1e3;

    Measurements generate, generateGaps, plainText;
    for (int run = 0; run < sizes.runs; ++run) {
        const ChildOutcome wizard = RunChild(
            {here + "/bench_wizard_generate", "generate", sizes.wizardFirst, sizes.wizardLast},
            true);
        auto values = Values(wizard.output);
        generate.Add(values["seconds"], wizard.exitCode == 0);
        generateGaps.Add(values["longest_gap_ms"], wizard.exitCode == 0);
        const ChildOutcome reference = RunChild(
            {here + "/bench_wizard_generate", "reference", sizes.wizardFirst, sizes.wizardLast},
            true);
        plainText.Add(Values(reference.output)["seconds"], reference.exitCode == 0);
        std::cerr << "  Generate " << SecondsText(generate.values.back()) << ", setPlainText "
                  << SecondsText(plainText.values.back()) << '\n';
    }

    const Measurements none;
    const std::string runs = std::to_string(sizes.runs);
    TextTable table(
        {"Figure", "Runs", "Median", "Reference", "Reference median", "Ratio", "Target", "Met"});

    const double toBare = core.Median() / bare.Median();
    table.AddRow({"core sweep, " + std::to_string(sweepCount) + " addresses", runs,
                  SecondsText(core.Median()), "(a) bare echo loop", SecondsText(bare.Median()),
                  RatioText(toBare), "≤ 1.50×", Verdict(toBare <= 1.5, core, bare)});
    const double toFping = core.Median() / fping.Median();
    table.AddRow({"core sweep, " + std::to_string(sweepCount) + " addresses", runs,
                  SecondsText(core.Median()), "(b) fping -c1 -i0 -t500 -q -f",
                  SecondsText(fping.Median()), RatioText(toFping), "< 1.00×",
                  Verdict(toFping < 1, core, fping)});
    const double wholeToFping = window.Median() / fping.Median();
    table.AddRow({"whole program, offscreen window", runs, SecondsText(window.Median()),
                  "fping, as above", SecondsText(fping.Median()), RatioText(wholeToFping),
                  "≤ 2.00×", Verdict(wholeToFping <= 2, window, fping)});
    table.AddRow(
        {"responsiveness, longest heartbeat gap", runs,
         WithWorst(MillisecondsText(gaps.Median()), MillisecondsText(gaps.Worst()), sizes.runs),
         "none", "", "", "< 50 ms", Verdict(gaps.Median() < 50, gaps, none)});
    table.AddRow({"memory, peak resident (VmHWM)", runs,
                  MegabytesText(peak.Median()) + " (+" + MegabytesText(growth.Median()) + ")",
                  "peak right after start-up", MegabytesText(startupPeak.Median()),
                  RatioText(peak.Median() / startupPeak.Median()), "< +150 MB",
                  Verdict(growth.Median() < 150, peak, startupPeak)});
    const double fidelity = silent.Median() / silentReference;
    table.AddRow(
        {"time-out fidelity, " + std::to_string(silentCount) + " silent × " +
             std::to_string(sizes.silentTimeoutMs) + " ms",
         runs, SecondsText(silent.Median()),
         std::to_string(silentCount) + " × " + std::to_string(sizes.silentTimeoutMs) + " ms",
         SecondsText(silentReference), RatioText(fidelity), "1.00× ± 2 %",
         Verdict(fidelity >= 0.98 && fidelity <= 1.02, silent, none)});
    const double generateRatio = generate.Median() / plainText.Median();
    table.AddRow({"Generate, " + std::to_string(wizardCount) + " addresses", runs,
                  SecondsText(generate.Median()), "setPlainText, same text",
                  SecondsText(plainText.Median()), RatioText(generateRatio), "≤ 2.00×",
                  Verdict(generateRatio <= 2, generate, plainText)});
    table.AddRow({"Generate, longest heartbeat gap", runs,
                  WithWorst(MillisecondsText(generateGaps.Median()),
                            MillisecondsText(generateGaps.Worst()), sizes.runs),
                  "none", "", "", "< 100 ms",
                  Verdict(generateGaps.Median() < 100, generateGaps, none)});
    table.Print(std::cout);

    const bool complete = core.complete && bare.complete && fping.complete && window.complete &&
                          silent.complete && generate.complete && plainText.complete;
    if (!complete)
        std::cerr << "quillet_bench: some runs did not do their whole work (INCOMPLETE)\n";
    return complete ? 0 : 1;
}

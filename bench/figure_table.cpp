#include "bench/figure_table.h"

#include "bench/text_table.h"

#include <cmath>
#include <string>

namespace {

std::string verdict(bool met, const Measurements &figure, const Measurements &reference = {})
{
    if (!figure.complete || !reference.complete)
        return "INCOMPLETE";
    return met ? "met" : "MISSED";
}

// The median, and with several runs the worst one too: a gap is a worst case by nature.
std::string gapText(const Measurements &gaps, int runs)
{
    const std::string median = millisecondsText(gaps.median());
    return runs > 1 ? median + " (worst " + millisecondsText(gaps.worst()) + ")" : median;
}

constexpr double KbPerMb = 1024;

// How many times the time of base addresses a sweep of addresses may take: n log n, since
// the activity log's cost per line grows with the logarithm of its length inside Qt's text
// document. A million addresses, 16 times 65,024, may take 20 times as long.
double sizeRatioLimit(std::uint64_t addresses, std::uint64_t base)
{
    const auto n = static_cast<double>(addresses);
    const auto b = static_cast<double>(base);
    return n / b * std::log2(n) / std::log2(b);
}

} // namespace

bool FigureResults::complete() const
{
    for (const Measurements *figure : {&coreSweep, &bareEchoLoop, &fping, &silentSweep, &generate,
                                       &generateGap, &setPlainText}) {
        if (!figure->complete)
            return false;
    }
    for (const WindowSweepFigures &window : windowSweeps) {
        for (const Measurements *figure : {&window.seconds, &window.heartbeatGap,
                                           &window.startupPeak, &window.peak, &window.peakGrowth}) {
            if (!figure->complete)
                return false;
        }
    }
    return true;
}

void printFigureTable(const FigureResults &r, std::ostream &out)
{
    const std::string runs = std::to_string(r.runs);
    const std::string sweep = std::to_string(r.sweepAddresses) + " addresses";
    TextTable table(
        {"Figure", "Runs", "Median", "Reference", "Reference median", "Ratio", "Target", "Met"});

    const double toBare = medianRatio(r.coreSweep, r.bareEchoLoop);
    table.addRow({"core sweep, " + sweep, runs, secondsText(r.coreSweep.median()),
                  "(a) bare echo loop", secondsText(r.bareEchoLoop.median()), ratioText(toBare),
                  "≤ 1.50×", verdict(toBare <= 1.5, r.coreSweep, r.bareEchoLoop)});

    const double toFping = medianRatio(r.coreSweep, r.fping);
    table.addRow({"core sweep, " + sweep, runs, secondsText(r.coreSweep.median()),
                  "(b) fping -c1 -i0 -t500 -q -f", secondsText(r.fping.median()),
                  ratioText(toFping), "< 1.00×", verdict(toFping < 1, r.coreSweep, r.fping)});

    const WindowSweepFigures &base = r.windowSweeps.front();
    const double wholeToFping = medianRatio(base.seconds, r.fping);
    table.addRow({"whole program, " + sweep, runs, secondsText(base.seconds.median()),
                  "fping, the same runs", secondsText(r.fping.median()), ratioText(wholeToFping),
                  "≤ 2.00×", verdict(wholeToFping <= 2, base.seconds, r.fping)});
    for (const WindowSweepFigures &window : r.windowSweeps) {
        const std::string size = std::to_string(window.addresses) + " addresses";
        if (&window != &base) {
            const double limit = sizeRatioLimit(window.addresses, base.addresses);
            const double toBase = medianRatio(window.seconds, base.seconds);
            table.addRow({"whole program, " + size, runs, secondsText(window.seconds.median()),
                          "whole program, " + sweep, secondsText(base.seconds.median()),
                          ratioText(toBase), "≤ " + ratioText(limit),
                          verdict(toBase <= limit, window.seconds, base.seconds)});
        }
        table.addRow({"longest heartbeat gap, " + size + ", scrolling", runs,
                      gapText(window.heartbeatGap, r.runs), "none", "", "", "< 50 ms",
                      verdict(window.heartbeatGap.median() < 50, window.heartbeatGap)});
        const double kbPerAddress =
            window.peakGrowth.median() * KbPerMb / static_cast<double>(window.addresses);
        table.addRow({"peak resident (VmHWM), " + size, runs,
                      megabytesText(window.peak.median()) + " (+" +
                          megabytesText(window.peakGrowth.median()) + ", " +
                          kilobytesText(kbPerAddress) + "/address)",
                      "peak right after start-up", megabytesText(window.startupPeak.median()),
                      ratioText(medianRatio(window.peak, window.startupPeak)), "≤ +1.00 KB/address",
                      verdict(kbPerAddress <= 1, window.peak, window.startupPeak)});
    }

    const std::string silent =
        std::to_string(r.silentAddresses) + " × " + std::to_string(r.silentTimeoutMs) + " ms";
    const double expected = static_cast<double>(r.silentAddresses) * r.silentTimeoutMs / 1e3;
    const double fidelity = r.silentSweep.median() / expected;
    table.addRow({"time-out fidelity, " + silent + " silent", runs,
                  secondsText(r.silentSweep.median()), silent, secondsText(expected),
                  ratioText(fidelity, 3), "1.00× ± 2 %",
                  verdict(fidelity >= 0.98 && fidelity <= 1.02, r.silentSweep)});

    const double generateRatio = medianRatio(r.generate, r.setPlainText);
    table.addRow({"Generate, " + std::to_string(r.generateAddresses) + " addresses", runs,
                  secondsText(r.generate.median()), "setPlainText, the same text",
                  secondsText(r.setPlainText.median()), ratioText(generateRatio), "≤ 2.00×",
                  verdict(generateRatio <= 2, r.generate, r.setPlainText)});

    table.addRow({"Generate, longest heartbeat gap", runs, gapText(r.generateGap, r.runs), "none",
                  "", "", "< 100 ms", verdict(r.generateGap.median() < 100, r.generateGap)});
    table.print(out);
}

#include "bench/figure_table.h"

#include "bench/text_table.h"

#include <string>

namespace {

std::string Verdict(bool met, const Measurements &figure, const Measurements &reference = {})
{
    if (!figure.complete || !reference.complete)
        return "INCOMPLETE";
    return met ? "met" : "MISSED";
}

// The median, and with several runs the worst one too: a gap is a worst case by nature.
std::string GapText(const Measurements &gaps, int runs)
{
    const std::string median = MillisecondsText(gaps.Median());
    return runs > 1 ? median + " (worst " + MillisecondsText(gaps.Worst()) + ")" : median;
}

constexpr double KbPerMb = 1024;

} // namespace

bool FigureResults::Complete() const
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

void PrintFigureTable(const FigureResults &r, std::ostream &out)
{
    const std::string runs = std::to_string(r.runs);
    const std::string sweep = std::to_string(r.sweepAddresses) + " addresses";
    TextTable table(
        {"Figure", "Runs", "Median", "Reference", "Reference median", "Ratio", "Target", "Met"});

    const double toBare = r.coreSweep.Median() / r.bareEchoLoop.Median();
    table.AddRow({"core sweep, " + sweep, runs, SecondsText(r.coreSweep.Median()),
                  "(a) bare echo loop", SecondsText(r.bareEchoLoop.Median()), RatioText(toBare),
                  "≤ 1.50×", Verdict(toBare <= 1.5, r.coreSweep, r.bareEchoLoop)});

    const double toFping = r.coreSweep.Median() / r.fping.Median();
    table.AddRow({"core sweep, " + sweep, runs, SecondsText(r.coreSweep.Median()),
                  "(b) fping -c1 -i0 -t500 -q -f", SecondsText(r.fping.Median()),
                  RatioText(toFping), "< 1.00×", Verdict(toFping < 1, r.coreSweep, r.fping)});

    const WindowSweepFigures &base = r.windowSweeps.front();
    const double wholeToFping = base.seconds.Median() / r.fping.Median();
    table.AddRow({"whole program, " + sweep, runs, SecondsText(base.seconds.Median()),
                  "fping, the same runs", SecondsText(r.fping.Median()), RatioText(wholeToFping),
                  "≤ 2.00×", Verdict(wholeToFping <= 2, base.seconds, r.fping)});
    for (const WindowSweepFigures &window : r.windowSweeps) {
        const std::string size = std::to_string(window.addresses) + " addresses";
        if (&window != &base) {
            // Linear time, with a sixteenth to spare.
            const double scale =
                static_cast<double>(window.addresses) / static_cast<double>(base.addresses);
            const double toBase = window.seconds.Median() / base.seconds.Median();
            table.AddRow({"whole program, " + size, runs, SecondsText(window.seconds.Median()),
                          "whole program, " + sweep, SecondsText(base.seconds.Median()),
                          RatioText(toBase), "≤ " + RatioText(scale * 17 / 16),
                          Verdict(toBase <= scale * 17 / 16, window.seconds, base.seconds)});
        }
        table.AddRow({"longest heartbeat gap, " + size + ", scrolling", runs,
                      GapText(window.heartbeatGap, r.runs), "none", "", "", "< 50 ms",
                      Verdict(window.heartbeatGap.Median() < 50, window.heartbeatGap)});
        const double kbPerAddress =
            window.peakGrowth.Median() * KbPerMb / static_cast<double>(window.addresses);
        table.AddRow({"peak resident (VmHWM), " + size, runs,
                      MegabytesText(window.peak.Median()) + " (+" +
                          MegabytesText(window.peakGrowth.Median()) + ", " +
                          KilobytesText(kbPerAddress) + "/address)",
                      "peak right after start-up", MegabytesText(window.startupPeak.Median()),
                      RatioText(window.peak.Median() / window.startupPeak.Median()),
                      "≤ +1.00 KB/address",
                      Verdict(kbPerAddress <= 1, window.peak, window.startupPeak)});
    }

    const std::string silent =
        std::to_string(r.silentAddresses) + " × " + std::to_string(r.silentTimeoutMs) + " ms";
    const double expected = static_cast<double>(r.silentAddresses) * r.silentTimeoutMs / 1e3;
    const double fidelity = r.silentSweep.Median() / expected;
    table.AddRow({"time-out fidelity, " + silent + " silent", runs,
                  SecondsText(r.silentSweep.Median()), silent, SecondsText(expected),
                  RatioText(fidelity, 3), "1.00× ± 2 %",
                  Verdict(fidelity >= 0.98 && fidelity <= 1.02, r.silentSweep)});

    const double generateRatio = r.generate.Median() / r.setPlainText.Median();
    table.AddRow({"Generate, " + std::to_string(r.generateAddresses) + " addresses", runs,
                  SecondsText(r.generate.Median()), "setPlainText, the same text",
                  SecondsText(r.setPlainText.Median()), RatioText(generateRatio), "≤ 2.00×",
                  Verdict(generateRatio <= 2, r.generate, r.setPlainText)});

    table.AddRow({"Generate, longest heartbeat gap", runs, GapText(r.generateGap, r.runs), "none",
                  "", "", "< 100 ms", Verdict(r.generateGap.Median() < 100, r.generateGap)});
    table.Print(out);
}

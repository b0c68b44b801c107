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

} // namespace

bool FigureResults::Complete() const
{
    for (const Measurements *figure :
         {&coreSweep, &bareEchoLoop, &fping, &wholeProgram, &heartbeatGap, &startupPeak, &peak,
          &peakGrowth, &silentSweep, &generate, &generateGap, &setPlainText}) {
        if (!figure->complete)
            return false;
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

    const double wholeToFping = r.wholeProgram.Median() / r.fping.Median();
    table.AddRow({"whole program, " + sweep, runs, SecondsText(r.wholeProgram.Median()),
                  "fping, the same runs", SecondsText(r.fping.Median()), RatioText(wholeToFping),
                  "≤ 2.00×", Verdict(wholeToFping <= 2, r.wholeProgram, r.fping)});

    table.AddRow({"responsiveness, longest heartbeat gap", runs, GapText(r.heartbeatGap, r.runs),
                  "none", "", "", "< 50 ms",
                  Verdict(r.heartbeatGap.Median() < 50, r.heartbeatGap)});

    table.AddRow(
        {"memory, peak resident (VmHWM)", runs,
         MegabytesText(r.peak.Median()) + " (+" + MegabytesText(r.peakGrowth.Median()) + ")",
         "peak right after start-up", MegabytesText(r.startupPeak.Median()),
         RatioText(r.peak.Median() / r.startupPeak.Median()), "< +150 MB",
         Verdict(r.peakGrowth.Median() < 150, r.peak, r.startupPeak)});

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

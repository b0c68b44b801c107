#include "bench/figure_table.h"

#include "bench/text_table.h"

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

} // namespace

bool FigureResults::complete() const
{
    for (const Measurements *figure :
         {&coreSweep, &bareEchoLoop, &fping, &wholeProgram, &heartbeatGap, &startupPeak, &peak,
          &peakGrowth, &silentSweep, &generate, &generateGap, &setPlainText}) {
        if (!figure->complete)
            return false;
    }
    return true;
}

void printFigureTable(const FigureResults &r, std::ostream &out)
{
    const std::string runs = std::to_string(r.runs);
    const std::string sweep = std::to_string(r.sweepAddresses) + " addresses";
    TextTable table(
        {"Figure", "Runs", "Median", "Reference", "Reference median", "Ratio", "Target", "Met"});

    const double toBare = r.coreSweep.median() / r.bareEchoLoop.median();
    table.addRow({"core sweep, " + sweep, runs, secondsText(r.coreSweep.median()),
                  "(a) bare echo loop", secondsText(r.bareEchoLoop.median()), ratioText(toBare),
                  "≤ 1.50×", verdict(toBare <= 1.5, r.coreSweep, r.bareEchoLoop)});

    const double toFping = r.coreSweep.median() / r.fping.median();
    table.addRow({"core sweep, " + sweep, runs, secondsText(r.coreSweep.median()),
                  "(b) fping -c1 -i0 -t500 -q -f", secondsText(r.fping.median()),
                  ratioText(toFping), "< 1.00×", verdict(toFping < 1, r.coreSweep, r.fping)});

    const double wholeToFping = r.wholeProgram.median() / r.fping.median();
    table.addRow({"whole program, " + sweep, runs, secondsText(r.wholeProgram.median()),
                  "fping, the same runs", secondsText(r.fping.median()), ratioText(wholeToFping),
                  "≤ 2.00×", verdict(wholeToFping <= 2, r.wholeProgram, r.fping)});

    table.addRow({"responsiveness, longest heartbeat gap", runs, gapText(r.heartbeatGap, r.runs),
                  "none", "", "", "< 50 ms",
                  verdict(r.heartbeatGap.median() < 50, r.heartbeatGap)});

    table.addRow(
        {"memory, peak resident (VmHWM)", runs,
         megabytesText(r.peak.median()) + " (+" + megabytesText(r.peakGrowth.median()) + ")",
         "peak right after start-up", megabytesText(r.startupPeak.median()),
         ratioText(r.peak.median() / r.startupPeak.median()), "< +150 MB",
         verdict(r.peakGrowth.median() < 150, r.peak, r.startupPeak)});

    const std::string silent =
        std::to_string(r.silentAddresses) + " × " + std::to_string(r.silentTimeoutMs) + " ms";
    const double expected = static_cast<double>(r.silentAddresses) * r.silentTimeoutMs / 1e3;
    const double fidelity = r.silentSweep.median() / expected;
    table.addRow({"time-out fidelity, " + silent + " silent", runs,
                  secondsText(r.silentSweep.median()), silent, secondsText(expected),
                  ratioText(fidelity, 3), "1.00× ± 2 %",
                  verdict(fidelity >= 0.98 && fidelity <= 1.02, r.silentSweep)});

    const double generateRatio = r.generate.median() / r.setPlainText.median();
    table.addRow({"Generate, " + std::to_string(r.generateAddresses) + " addresses", runs,
                  secondsText(r.generate.median()), "setPlainText, the same text",
                  secondsText(r.setPlainText.median()), ratioText(generateRatio), "≤ 2.00×",
                  verdict(generateRatio <= 2, r.generate, r.setPlainText)});

    table.addRow({"Generate, longest heartbeat gap", runs, gapText(r.generateGap, r.runs), "none",
                  "", "", "< 100 ms", verdict(r.generateGap.median() < 100, r.generateGap)});
    table.print(out);
}

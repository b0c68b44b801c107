#pragma once

#include "bench/measurements.h"

#include <cstdint>
#include <ostream>
#include <vector>

// The whole program's sweep through the window over one range.
struct WindowSweepFigures
{
    std::uint64_t addresses = 0;
    Measurements seconds;
    Measurements heartbeatGap; // milliseconds, the longest of each run
    Measurements startupPeak;  // megabytes
    Measurements peak;         // megabytes
    Measurements peakGrowth;   // megabytes above the start-up peak
};

// Everything one benchmark run measured: each figure beside the reference it is compared to.
struct FigureResults
{
    int runs = 0;
    std::uint64_t sweepAddresses = 0;
    std::uint64_t silentAddresses = 0;
    int silentTimeoutMs = 0;
    std::uint64_t generateAddresses = 0;

    Measurements coreSweep;    // seconds
    Measurements bareEchoLoop; // seconds
    Measurements fping;        // seconds
    // The first over the core sweep's range, then larger ones.
    std::vector<WindowSweepFigures> windowSweeps;
    Measurements silentSweep;  // seconds
    Measurements generate;     // seconds
    Measurements generateGap;  // milliseconds, the longest of each run
    Measurements setPlainText; // seconds

    bool complete() const;
};

// One Markdown table: each figure's median, its reference's median, the median of their
// ratios round by round (see medianRatio), the target and whether it was met.
void printFigureTable(const FigureResults &results, std::ostream &out);

#pragma once

#include <string>
#include <vector>

// The values one figure took over its runs, and whether every run did its whole work.
struct Measurements
{
    std::vector<double> values;
    bool complete = true;

    void Add(double value, bool wholeWork)
    {
        values.push_back(value);
        complete = complete && wholeWork;
    }

    double Median() const;
    double Worst() const; // the largest value
};

// "1.234 s", "12.3 ms", "123 MB", "1.23 KB", "1.23×" (or "1.234×" with three decimals).
std::string SecondsText(double seconds);
std::string MillisecondsText(double milliseconds);
std::string MegabytesText(double megabytes);
std::string KilobytesText(double kilobytes);
std::string RatioText(double ratio, int decimals = 2);

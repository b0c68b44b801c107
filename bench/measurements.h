#pragma once

#include <string>
#include <vector>

// The values one figure took over its runs, and whether every run did its whole work.
struct Measurements
{
    std::vector<double> values;
    bool complete = true;

    void add(double value, bool wholeWork)
    {
        values.push_back(value);
        complete = complete && wholeWork;
    }

    double median() const;
    double worst() const; // the largest value
};

// The median over the rounds of figure / reference, each run set against the reference's run
// of the same round. A round's runs follow one another, so the machine's ups and downs fall on
// both; a ratio of the two medians would set runs from different moments against each other.
double medianRatio(const Measurements &figure, const Measurements &reference);

// "1.234 s", "12.3 ms", "123 MB", "1.23 KB", "1.23×" (or "1.234×" with three decimals).
std::string secondsText(double seconds);
std::string millisecondsText(double milliseconds);
std::string megabytesText(double megabytes);
std::string kilobytesText(double kilobytes);
std::string ratioText(double ratio, int decimals = 2);

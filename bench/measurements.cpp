#include "bench/measurements.h"

#include <algorithm>
#include <cstdio>

double Measurements::median() const
{
    if (values.empty())
        return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Measurements::worst() const
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double medianRatio(const Measurements &figure, const Measurements &reference)
{
    Measurements ratios;
    const std::size_t rounds = std::min(figure.values.size(), reference.values.size());
    for (std::size_t round = 0; round < rounds; ++round)
        ratios.values.push_back(figure.values[round] / reference.values[round]);
    return ratios.median();
}

namespace {

std::string printed(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string secondsText(double seconds)
{
    return printed("%.3f s", seconds);
}

std::string millisecondsText(double milliseconds)
{
    return printed("%.1f ms", milliseconds);
}

std::string megabytesText(double megabytes)
{
    return printed("%.0f MB", megabytes);
}

std::string kilobytesText(double kilobytes)
{
    return printed("%.2f KB", kilobytes);
}

std::string ratioText(double ratio, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f×", decimals, ratio);
    return text;
}

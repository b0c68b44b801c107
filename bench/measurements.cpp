#include "bench/measurements.h"

#include <algorithm>
#include <cstdio>

double Measurements::Median() const
{
    if (values.empty())
        return 0;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Measurements::Worst() const
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

namespace {

std::string Printed(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string SecondsText(double seconds)
{
    return Printed("%.3f s", seconds);
}

std::string MillisecondsText(double milliseconds)
{
    return Printed("%.1f ms", milliseconds);
}

std::string MegabytesText(double megabytes)
{
    return Printed("%.0f MB", megabytes);
}

std::string KilobytesText(double kilobytes)
{
    return Printed("%.2f KB", kilobytes);
}

std::string RatioText(double ratio, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f×", decimals, ratio);
    return text;
}

#include "bench/key_values.h"

#include <cstdlib>
#include <sstream>

std::map<std::string, double> keyValues(const std::string &output)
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

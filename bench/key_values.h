#pragma once

#include <map>
#include <string>

// The "key=value" lines that the window benchmarks print, the values as numbers; a key
// that is missing reads as 0.
std::map<std::string, double> keyValues(const std::string &output);

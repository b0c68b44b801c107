#pragma once

#include <string>
#include <vector>

struct ChildOutcome
{
    int exitCode = -1;  // -1 when it could not be started or did not exit by itself
    double seconds = 0; // wall time from the start to the end of the process
    std::string output; // its standard output, when asked for
};

// Runs a program to its end and times it. With keepOutput false its standard output and
// standard error go to /dev/null; else its standard output is collected and its standard
// error passes through.
ChildOutcome runChild(const std::vector<std::string> &command, bool keepOutput);

#pragma once

#include <string>
#include <vector>

// One row of the results table: the address and its two cells.
struct ResultRow
{
    std::string address;
    std::string macAddress;
    std::string hostName;
};

// One row as the results file has it: "address,mac,name", without quoting or line end.
std::string resultsLine(const ResultRow &row);

// Writes the results table as comma-separated lines "address,mac,name" with CR LF after
// every line; no header, no quoting. The file is created or replaced. On failure throws
// FileError, and the file keeps the lines written before it.
void writeResultsFile(const std::string &path, const std::vector<ResultRow> &rows);

// The message for an error number from creating or writing the results file.
std::string resultsFileErrorMessage(int error);

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class WriteCancel;

// One row of the results table: the address and its two cells.
struct ResultRow
{
    std::string address;
    std::string macAddress;
    std::string hostName;
};

// One cell as the results file has it: as it is, unless it holds a comma, a double quote, a
// line break or a ";", or would begin a formula ("=", "+", "-", "@", a tab or a carriage
// return first); such a cell is quoted as RFC 4180 says (inner quotes doubled), and one that
// would begin a formula gets an apostrophe in front, inside the quotes, so that a
// spreadsheet takes it for text and never runs it.
std::string resultsCell(const std::string &text);

// One row as the results file has it: "address,mac,name" of resultsCell, without line end.
std::string resultsLine(const ResultRow &row);

// Writes the results table as comma-separated lines "address,mac,name" (resultsLine) with
// CR LF after every line; no header. The file is created or replaced. On failure throws
// FileError, and the file keeps the lines written before it; a cancel ends the writing
// with WriteCancelled.
void writeResultsFile(const std::string &path, const std::vector<ResultRow> &rows);
// The same for count rows that rowAt gives one at a time, from the first on.
void writeResultsFile(const std::string &path, std::size_t count,
                      const std::function<ResultRow(std::size_t)> &rowAt,
                      const WriteCancel *cancel);

// The message for an error number from creating or writing the results file.
std::string resultsFileErrorMessage(int error);

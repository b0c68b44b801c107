#include "core/output/export_files.h"

#include "core/output/output_file.h"

#include <cerrno>
#include <string_view>
#include <system_error>

namespace {

const FileMessages ResultsFileMessages = {
    [](const std::string &, int error) { return resultsFileErrorMessage(error); },
    [](const std::string &) { return std::string(PipeWithoutReader); },
    resultsFileErrorMessage,
};

} // namespace

std::string resultsFileErrorMessage(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return "Invalid filename";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return "File access denied";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    // Causes a user would not guess from a number: a socket or a device without its
    // hardware where a file was expected, and the file-size limit.
    case ENXIO:
    case EFBIG:
        return std::generic_category().message(error);
    default:
        return "I/O error " + std::to_string(error);
    }
}

std::string resultsCell(const std::string &text)
{
    // A spreadsheet runs a cell that begins so as a formula (a tab or a carriage return
    // before one counts as blank); an apostrophe in front makes it text, and shows not.
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    // ";" separates the cells where a comma is the decimal point.
    const bool quoted = formula || text.find_first_of(",\"\r\n;") != std::string::npos;
    if (!quoted)
        return text;
    std::string cell = formula ? "\"'" : "\"";
    for (const char c : text) {
        if (c == '"')
            cell += '"';
        cell += c;
    }
    cell += '"';
    return cell;
}

std::string resultsLine(const ResultRow &row)
{
    return resultsCell(row.address) + ',' + resultsCell(row.macAddress) + ',' +
           resultsCell(row.hostName);
}

void writeResultsFile(const std::string &path, const std::vector<ResultRow> &rows)
{
    writeResultsFile(
        path, rows.size(), [&rows](std::size_t i) { return rows[i]; }, nullptr);
}

void writeResultsFile(const std::string &path, std::size_t count,
                      const std::function<ResultRow(std::size_t)> &rowAt, const WriteCancel *cancel)
{
    OutputFile file(path, ResultsFileMessages, cancel);
    for (std::size_t i = 0; i < count; ++i) {
        file.write(resultsLine(rowAt(i)));
        file.write("\r\n");
    }
    file.close();
}

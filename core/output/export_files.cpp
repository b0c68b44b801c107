#include "core/output/export_files.h"

#include "core/output/output_file.h"

#include <cerrno>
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

std::string resultsLine(const ResultRow &row)
{
    return row.address + ',' + row.macAddress + ',' + row.hostName;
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

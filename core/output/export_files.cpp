#include "core/output/export_files.h"

#include "core/output/output_file.h"

#include <cerrno>

namespace {

const FileMessages ResultsFileMessages = {
    [](const std::string &, int error) { return resultsFileErrorMessage(error); },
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
    case ENXIO:
        return std::string(PipeWithoutReader);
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
    OutputFile file(path, ResultsFileMessages);
    for (const auto &row : rows)
        file.write(resultsLine(row) + "\r\n");
    file.close();
}

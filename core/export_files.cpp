#include "core/export_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw ExportError(resultsFileErrorMessage(errno));
    for (const auto &row : rows) {
        const std::string line = resultsLine(row) + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size())
            throw ExportError(resultsFileErrorMessage(errno));
    }
    if (std::fclose(file.release()) != 0)
        throw ExportError(resultsFileErrorMessage(errno));
}

#include "export_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace {

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::string ResultsFileErrorMessage(int error)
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

void WriteResultsFile(const std::string &path, const std::vector<ResultRow> &rows)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw ExportError(ResultsFileErrorMessage(errno));
    for (const auto &row : rows) {
        const std::string line = row.address + ',' + row.macAddress + ',' + row.hostName + "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size())
            throw ExportError(ResultsFileErrorMessage(errno));
    }
    if (std::fclose(file.release()) != 0)
        throw ExportError(ResultsFileErrorMessage(errno));
}

std::string WithCrLfLineEnds(const std::string &text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n')
            bytes += "\r\n";
        else
            bytes += c;
    }
    if (!bytes.empty() && !bytes.ends_with("\r\n"))
        bytes += "\r\n";
    return bytes;
}

void WriteActivityFile(const std::string &path, const std::string &text)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw ExportError("Cannot create file \"" + path + "\". " +
                          std::generic_category().message(errno));
    const std::string bytes = WithCrLfLineEnds(text);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    if (std::fclose(file.release()) != 0 || !written)
        throw ExportError("Stream write error");
}

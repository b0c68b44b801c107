#include "batch_file.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace {

bool IsControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::runtime_error FileError(const char *what, const std::string &path, int error)
{
    return std::runtime_error(std::string(what) + " \"" + path + "\". " +
                              std::generic_category().message(error));
}

} // namespace

std::string_view TrimControls(std::string_view text)
{
    while (!text.empty() && IsControlOrBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsControlOrBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

BatchLines::BatchLines(std::string_view command, std::string_view switches,
                       const AddressRange &range)
    : beforeAddress_(std::string(TrimControls(command)) + ' '),
      afterAddress_(' ' + std::string(TrimControls(switches))), walker_(range)
{}

void BatchLines::AppendLine(std::string &text)
{
    switch (stage_) {
    case Stage::First:
        text += "echo off";
        stage_ = Stage::Addresses;
        break;
    case Stage::Addresses:
        if (Octets address; walker_.Next(address)) {
            text += beforeAddress_;
            text += DottedText(address);
            text += afterAddress_;
            break;
        }
        [[fallthrough]];
    case Stage::Last:
        text += "pause";
        stage_ = Stage::Done;
        break;
    case Stage::Done:
        return;
    }
    ++linesGiven_;
}

std::string BatchLines::Next(std::size_t maxLines)
{
    std::string text;
    for (std::size_t n = 0; n < maxLines && !AtEnd(); ++n) {
        if (n > 0)
            text += '\n';
        AppendLine(text);
    }
    return text;
}

std::string BatchText(std::string_view command, std::string_view switches,
                      const AddressRange &range)
{
    return BatchLines(command, switches, range).Next(std::numeric_limits<std::size_t>::max());
}

void WriteBatchFile(const std::string &path, std::string_view text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw FileError("Cannot create file", path, errno);

    // Written line by line through the stream's buffer, so that a large text is not copied
    // once more just to change its line breaks. A text that ends with a break has an empty
    // last line, which gets its CR LF like any other.
    bool written = true;
    for (std::size_t lineStart = 0; written && !text.empty();) {
        const auto lineEnd = text.find('\n', lineStart);
        const auto line = text.substr(lineStart, lineEnd - lineStart);
        written = std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
                  std::fwrite("\r\n", 1, 2, file) == 2;
        if (lineEnd == std::string_view::npos)
            break;
        lineStart = lineEnd + 1;
    }
    int error = written ? 0 : errno;
    // Buffered bytes reach the file only on closing, so a full disk may show up only here.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        throw FileError("Cannot write file", path, error != 0 ? error : EIO);
}

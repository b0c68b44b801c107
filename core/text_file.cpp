#include "core/text_file.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

void writeTextFile(const std::string &path, std::string_view text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw TextFileError("Cannot create file \"" + path + "\". " +
                            std::generic_category().message(errno));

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
    // Buffered bytes reach the file only on closing, so a full disk may show up only here.
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        throw TextFileError("Stream write error");
}

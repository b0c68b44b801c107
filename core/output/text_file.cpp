#include "core/output/text_file.h"

#include "core/output/output_file.h"

#include <cerrno>
#include <system_error>

namespace {

const FileMessages TextFileMessages = {
    [](const std::string &path, int error) {
        const std::string reason = error == ENXIO ? std::string(PipeWithoutReader)
                                                  : std::generic_category().message(error);
        return "Cannot create file \"" + path + "\". " + reason;
    },
    [](int) { return std::string("Stream write error"); },
};

} // namespace

void writeTextFile(const std::string &path, std::string_view text)
{
    OutputFile file(path, TextFileMessages);
    // Written line by line through the file's buffer, so that a large text is not copied
    // once more just to change its line breaks. A text that ends with a break has an empty
    // last line, which gets its CR LF like any other.
    for (std::size_t lineStart = 0; !text.empty();) {
        const auto lineEnd = text.find('\n', lineStart);
        file.write(text.substr(lineStart, lineEnd - lineStart));
        file.write("\r\n");
        if (lineEnd == std::string_view::npos)
            break;
        lineStart = lineEnd + 1;
    }
    file.close();
}

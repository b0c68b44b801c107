#include "core/output/text_file.h"

#include <cerrno>
#include <system_error>

namespace {

const FileMessages TextFileMessages = {
    [](const std::string &path, int error) {
        return "Cannot create file \"" + path + "\". " + std::generic_category().message(error);
    },
    [](const std::string &path) {
        return "Cannot create file \"" + path + "\". " + std::string(PipeWithoutReader);
    },
    [](int) { return std::string("Stream write error"); },
};

} // namespace

TextFile::TextFile(const std::string &path, const WriteCancel *cancel)
    : file_(path, TextFileMessages, cancel)
{}

void TextFile::write(std::string_view text)
{
    // Line by line through the file's buffer, so that a large text is not copied once
    // more just to change its line breaks.
    if (!text.empty())
        empty_ = false;
    for (auto lineEnd = text.find('\n'); lineEnd != std::string_view::npos;
         lineEnd = text.find('\n')) {
        file_.write(text.substr(0, lineEnd));
        file_.write("\r\n");
        text.remove_prefix(lineEnd + 1);
    }
    file_.write(text);
}

void TextFile::close()
{
    // The last line has no break of its own in the text; a text that ends with a break has
    // an empty last line, which gets its CR LF like any other.
    if (!empty_)
        file_.write("\r\n");
    file_.close();
}

void writeTextFile(const std::string &path, std::string_view text)
{
    TextFile file(path);
    file.write(text);
    file.close();
}

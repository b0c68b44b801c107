#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A text file that could not be created or written; the message is meant for the user.
class TextFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Creates or replaces the file at path and writes text into it, the lines of a text box
// joined by "\n": every line, the last one too, ends with CR LF; characters go out as the
// UTF-8 bytes they are, without a byte-order mark; an empty text gives an empty file.
// Throws TextFileError: "Cannot create file "<path>". <reason>" when the file cannot be
// created, "Stream write error" when the text cannot be written in full.
void writeTextFile(const std::string &path, std::string_view text);

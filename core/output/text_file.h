#pragma once

#include "core/output/output_file.h"

#include <string>
#include <string_view>

class WriteCancel;

// A text file written as the lines of a text box, whose text comes joined by "\n" and may
// come in pieces: every line, the last one too, ends with CR LF; characters go out as the
// UTF-8 bytes they are, without a byte-order mark; an empty text gives an empty file.
// Throws FileError: "Cannot create file "<path>". <reason>" when the file cannot be
// created, "Stream write error" when the text cannot be written in full; the file keeps
// what was written. A cancel ends the writing with WriteCancelled.
class TextFile
{
public:
    explicit TextFile(const std::string &path, const WriteCancel *cancel = nullptr);

    // The next piece of the text; a line may go on in the next piece.
    void write(std::string_view text);
    // Ends the last line and closes the file.
    void close();

private:
    OutputFile file_;
    bool empty_ = true;
};

// Creates or replaces the file at path and writes text into it as TextFile does.
void writeTextFile(const std::string &path, std::string_view text);

#pragma once

#include <string>
#include <string_view>

// Creates or replaces the file at path and writes text into it, the lines of a text box
// joined by "\n": every line, the last one too, ends with CR LF; characters go out as the
// UTF-8 bytes they are, without a byte-order mark; an empty text gives an empty file.
// Throws FileError: "Cannot create file "<path>". <reason>" when the file cannot be
// created, "Stream write error" when the text cannot be written in full; the file keeps
// what was written.
void writeTextFile(const std::string &path, std::string_view text);

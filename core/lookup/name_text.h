#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether a host name may be shown, logged and written to a file as it is. Names come from
// hosts nobody vouches for (a reverse lookup's answer, a host's own answer to mDNS, NetBIOS
// or LLMNR), so a name is refused, never cleaned, when it is empty or longer than 255 bytes,
// is not valid UTF-8, or holds:
// - a control character (C0, DEL, C1, which includes NEL U+0085), or a line or paragraph
//   separator (U+2028, U+2029), any of which starts a line of its own in the log;
// - a format character (Unicode category Cf: the byte order mark U+FEFF, zero-width spaces
//   and joiners, the marks and overrides that turn the direction of text, the soft hyphen,
//   the tag characters, ...), which shows as nothing or changes how the rest shows, and which
//   a window may drop, so that what is judged would not be what is shown;
// - a comma or a double quote (which would break the results file's columns);
// or when it begins with "=", "+", "-" or "@", or has one right after a ";", which a
// spreadsheet would take for a formula (";" separates the cells where a comma is a decimal
// point).
bool isShowableName(std::string_view name);

// Whether a text of a file or a host may be shown as plain text: at most longest bytes of
// valid UTF-8 without a control character, a line or paragraph separator or a format
// character (those that turn the direction of text among them), as for a name; commas,
// quotes and leading signs are allowed.
bool isShowableText(std::string_view text, std::size_t longest);

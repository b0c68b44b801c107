#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether a host name may be shown, logged and written to a file as it is. Names come from
// hosts nobody vouches for (a reverse lookup's answer, a host's own answer to mDNS, NetBIOS
// or LLMNR), so a name is refused, never cleaned, when it is empty or longer than 255 bytes,
// is not valid UTF-8, holds a control character (C0, DEL, C1), a character that turns the
// direction of text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), a comma or
// a double quote (which would break the results file's columns), or begins with "=", "+",
// "-" or "@" (which a spreadsheet would take for a formula).
bool isShowableName(std::string_view name);

// Whether a text of a file or a host may be shown as plain text: at most longest bytes of
// valid UTF-8 without a control character or a character that turns the direction of text,
// as for a name; commas, quotes and leading signs are allowed.
bool isShowableText(std::string_view text, std::size_t longest);

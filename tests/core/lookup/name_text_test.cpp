#include "core/lookup/name_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(IsShowableName, RefusesWhatCouldMisleadTheReaderOrASpreadsheet)
{
    const struct
    {
        std::string name;
        bool showable;
    } cases[] = {
        {"printer.local", true},
        {"DESKTOP-4QX1", true},
        {"Büro-Drucker.local", true},
        {"Kim's MacBook.local", true},
        {"a-b", true}, // a dash inside is harmless
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {"=HYPERLINK(\"x\")", false},
        {"+1", false},
        {"-2", false},
        {"@SUM(A1)", false},
        {"a,b", false},
        {"a\"b", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {std::string("nul\0inside", 10), false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},             // U+0085, a control of its own
        {"abc\xE2\x80\xAEgpj.exe", false}, // right-to-left override
        {"x\xE2\x81\xA6y", false},         // left-to-right isolate
        {"x\xD8\x9Cy", false},             // Arabic letter mark
        {"x\xE2\x80\x8Fy", false},         // right-to-left mark
        {"\xC3\x28", false},               // a lead byte without its follower
        {"\xC0\xAF", false},               // overlong "/"
        {"\xED\xA0\x80", false},           // a surrogate
        {"\xF4\x90\x80\x80", false},       // past U+10FFFF
        {"\xE2\x82", false},               // cut off
        {"\xFF", false},
        {"pc2\xE2\x80\xA9ICMP: Received 64 bytes", false}, // paragraph separator
        {"pc2\xE2\x80\xA8next", false},                    // line separator
        {"\xEF\xBB\xBF=1+1", false},   // a byte order mark, which a window drops, before "="
        {"pc\xEF\xBB\xBF", false},     // the byte order mark anywhere
        {"pay\xE2\x80\x8Bpal", false}, // zero-width space
        {"a\xE2\x81\xA0"
         "b",
         false}, // word joiner
        {"a\xE2\x81\xA4"
         "b",
         false}, // invisible plus
        {"print\xC2\xAD"
         "er",
         false},                          // soft hyphen
        {"pc\xF3\xA0\x80\x81", false},    // language tag
        {"pc\xF3\xA0\x81\xA1", false},    // tag small letter a
        {"pc;=cmd|' /C calc'!A0", false}, // a formula in the cell after ";"
        {"pc;-1", false},
        {"pc;name", true},
        {"p\xD0\xB0ypal.local", true},         // a Cyrillic "a" in a Latin label: shown, and marked
        {"\xE6\x9D\xB1\xE4\xBA\xAC-pc", true}, // Han and Latin
    };
    for (const auto &c : cases)
        EXPECT_EQ(isShowableName(c.name), c.showable) << c.name;
}

#pragma once

#include "core/range/address_range.h"

#include <cstdint>
#include <string>
#include <string_view>

// Removes every leading and trailing character whose code is 32 or less (blanks and control
// characters); what stands between them stays, inner blanks included. Bytes of UTF-8
// sequences are all above 127, so UTF-8 text is trimmed by its characters.
std::string_view trimControls(std::string_view text);

// The lines of a batch file for a range: "echo off", then for every address in the range
// order the trimmed command, a blank, the dotted address, a blank and the trimmed switches,
// then "pause". They are handed out a few at a time, so that a text area can be filled in
// steps and a range of millions of addresses is never held as one text besides the area.
class BatchLines
{
public:
    BatchLines(std::string_view command, std::string_view switches, const AddressRange &range);

    // Up to maxLines further lines joined by "\n", with no break after the last one; empty
    // once every line has been handed out.
    std::string next(std::size_t maxLines);

    bool atEnd() const { return stage_ == Stage::Done; }
    std::uint64_t linesGiven() const { return linesGiven_; }

private:
    enum class Stage
    {
        First,
        Addresses,
        Last,
        Done
    };

    void appendLine(std::string &text);

    std::string beforeAddress_; // the trimmed command and one blank
    std::string afterAddress_;  // one blank and the trimmed switches
    RangeWalker walker_;
    Stage stage_ = Stage::First;
    std::uint64_t linesGiven_ = 0;
};

// Every line of the batch file for a range at once, joined by "\n" as a text area holds them.
std::string batchText(std::string_view command, std::string_view switches,
                      const AddressRange &range);

#include "core/output/batch_file.h"

#include <limits>

namespace {

bool isControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string_view trimControls(std::string_view text)
{
    while (!text.empty() && isControlOrBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isControlOrBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

BatchLines::BatchLines(std::string_view command, std::string_view switches,
                       const AddressRange &range)
    : beforeAddress_(std::string(trimControls(command)) + ' '),
      afterAddress_(' ' + std::string(trimControls(switches))), walker_(range)
{}

void BatchLines::appendLine(std::string &text)
{
    switch (stage_) {
    case Stage::First:
        text += "echo off";
        stage_ = Stage::Addresses;
        break;
    case Stage::Addresses:
        if (Octets address; walker_.next(address)) {
            text += beforeAddress_;
            text += dottedText(address);
            text += afterAddress_;
            break;
        }
        [[fallthrough]];
    case Stage::Last:
        text += "pause";
        stage_ = Stage::Done;
        break;
    case Stage::Done:
        return;
    }
    ++linesGiven_;
}

std::string BatchLines::next(std::size_t maxLines)
{
    std::string text;
    for (std::size_t n = 0; n < maxLines && !atEnd(); ++n) {
        if (n > 0)
            text += '\n';
        appendLine(text);
    }
    return text;
}

std::string batchText(std::string_view command, std::string_view switches,
                      const AddressRange &range)
{
    return BatchLines(command, switches, range).next(std::numeric_limits<std::size_t>::max());
}

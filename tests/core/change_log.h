#pragma once

#include "core/sweep/handover_queue.h"

#include <regex>
#include <string>
#include <vector>

// Renders handed-over changes as short texts, so tests can compare whole sequences:
// "log:<line>", "row:<caption>", "mac:<text>", "name:<text>", "from:mdns" (netbios, llmnr),
// "mark:arp-only", "mark:conflict <cards>", "ended".
inline const char *sourceWord(NameSource source)
{
    switch (source) {
    case NameSource::Mdns:
        return "mdns";
    case NameSource::NetBios:
        return "netbios";
    case NameSource::Llmnr:
        return "llmnr";
    case NameSource::Resolver:
        break;
    }
    return "resolver";
}

inline std::vector<std::string> describe(const std::vector<handover::Change> &changes)
{
    std::vector<std::string> texts;
    for (const auto &change : changes) {
        if (const auto *line = std::get_if<handover::LogLine>(&change))
            texts.push_back("log:" + line->text);
        else if (const auto *row = std::get_if<handover::RowAdded>(&change))
            texts.push_back("row:" + row->caption);
        else if (const auto *cell = std::get_if<handover::CellSet>(&change))
            texts.push_back((cell->cell == handover::Cell::MacAddress ? "mac:" : "name:") +
                            cell->text);
        else if (const auto *from = std::get_if<handover::NameFrom>(&change))
            texts.push_back(std::string("from:") + sourceWord(from->source));
        else if (const auto *mark = std::get_if<handover::RowMarked>(&change))
            texts.push_back(mark->mark == handover::RowMark::AnswersOnlyArp
                                ? std::string("mark:arp-only")
                                : "mark:conflict " + mark->detail);
        else
            texts.push_back("ended");
    }
    return texts;
}

// The captions of the rows added, in order.
inline std::vector<std::string> rowsOf(const std::vector<std::string> &seen)
{
    std::vector<std::string> rows;
    for (const auto &text : seen)
        if (text.starts_with("row:"))
            rows.push_back(text.substr(4));
    return rows;
}

// Round-trip times are the one thing that may differ between two sweeps of one network.
inline std::vector<std::string> withoutRoundTrips(std::vector<std::string> seen)
{
    static const std::regex roundTrip(" in [0-9]+ msecs$");
    for (auto &text : seen)
        text = std::regex_replace(text, roundTrip, " in _ msecs");
    return seen;
}

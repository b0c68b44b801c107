#include "core/status/status_parts.h"

#include <algorithm>

namespace {

constexpr const char *Separator = " \u00b7 ";

std::string joined(const std::vector<StatusPart> &parts)
{
    std::string text;
    for (const StatusPart &part : parts) {
        if (part.text.empty())
            continue;
        if (!text.empty())
            text += Separator;
        text += part.text;
    }
    return text;
}

} // namespace

std::string StatusLine::whole() const
{
    return joined(parts);
}

std::string StatusLine::tooltip() const
{
    return details.empty() ? whole() : details;
}

std::string fittedText(const std::vector<StatusPart> &parts,
                       const std::function<bool(const std::string &)> &fits)
{
    std::vector<StatusPart> kept = parts;
    std::string text = joined(kept);
    while (!fits(text)) {
        // Of the least useful parts, the one furthest right goes.
        auto least = kept.end();
        for (auto part = kept.begin(); part != kept.end(); ++part)
            if (part->keep != StatusPart::Always &&
                (least == kept.end() || part->keep <= least->keep))
                least = part;
        if (least == kept.end())
            break;
        kept.erase(least);
        text = joined(kept);
    }
    return text;
}

#pragma once

#include <functional>
#include <string>
#include <vector>

// A status line made of parts, such as "130 of 254" and "about 25 s left". A line too long
// for its place loses whole parts, the least useful first, so that no number is ever shown
// cut; the tooltip keeps the whole line or tells more.
struct StatusPart
{
    // How long a part stays when room is short: a lower one goes first; Always never goes.
    enum Keep
    {
        First = 0,
        Second = 1,
        Third = 2,
        Fourth = 3,
        Always = 100,
    };

    std::string text;
    Keep keep = Always;
};

struct StatusLine
{
    std::vector<StatusPart> parts;
    // What the tooltip says in place of the whole line, such as the log's line of an error and
    // the hosts that changed; empty for none.
    std::string details;

    // Every part, joined: "130 of 254 · 51 % · 2 up · about 25 s left".
    std::string whole() const;
    // The details, or else the whole line.
    std::string tooltip() const;
};

// The parts joined, leaving out the least useful ones until fits accepts the text. Parts
// that always stay are given even when fits refuses them.
std::string fittedText(const std::vector<StatusPart> &parts,
                       const std::function<bool(const std::string &)> &fits);

#include "core/status/watch_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// One line per change, each with its time; what is not known of a host is left out.
TEST(WatchLines, OneLinePerChangeWithItsTime)
{
    SweepChanges changes{{"198.18.0.44", "198.18.0.45"}, {"198.18.0.9"}, "12:00"};
    changes.moved = {{"02-1A-00-00-00-77", "198.18.0.77", "198.18.0.78"}};
    changes.otherCard = {{"198.18.0.5", "02-1A-00-00-00-05", "02-1A-00-00-00-06"}};
    const std::map<std::string, WatchedHost> now{
        {"198.18.0.44", {"3C-22-FB-01-02-03", "Maker, Inc.", "laptop.lab.test"}},
        {"198.18.0.45", {}},
        {"198.18.0.78", {"02-1A-00-00-00-77", "", "mover"}},
        {"198.18.0.5", {"02-1A-00-00-00-06", "Other", ""}}};
    const std::map<std::string, WatchedHost> before{
        {"198.18.0.9", {"02-1A-00-00-00-09", "", "printer"}}};
    const auto look = [](const std::map<std::string, WatchedHost> &hosts) {
        return [&hosts](const std::string &address) {
            const auto found = hosts.find(address);
            return found == hosts.end() ? WatchedHost{} : found->second;
        };
    };
    EXPECT_EQ(
        watchChangeLines("12:05:31", changes,
                         {{"198.18.0.66", "02-1A-00-00-00-66, 02-1A-00-00-00-03"}}, look(now),
                         look(before)),
        (std::vector<std::string>{
            "12:05:31 New: 198.18.0.44 3C-22-FB-01-02-03 (Maker, Inc.) laptop.lab.test",
            "12:05:31 New: 198.18.0.45", "12:05:31 Gone: 198.18.0.9 02-1A-00-00-00-09 printer",
            "12:05:31 Moved: 198.18.0.77 \u2192 198.18.0.78 02-1A-00-00-00-77 mover",
            "12:05:31 Other card: 198.18.0.5 02-1A-00-00-00-05 \u2192 02-1A-00-00-00-06 "
            "(Other)",
            "12:05:31 Conflict: 198.18.0.66 02-1A-00-00-00-66, 02-1A-00-00-00-03"}));
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The lines of the activity log, kept in a few bytes per address swept rather than as text.
//
// A sweep writes the same few lines for every address, with only the address changed: a
// silent one "ICMP: Sending:56 bytes to (10.0.0.7)" and "ICMP: Cannot ping host: Status =
// 0". So the store cuts every line at its address (a pattern: the text around it, kept
// once) and groups the lines of one address together (a shape: the patterns of the group's
// lines in order). Groups of one shape whose addresses follow each other in the order a
// range is walked become one record, however many they are; so a silent /8 is a handful of
// records, an answering address a record of its own at worst. A line that fits no pattern
// (what the user types, an unusual message, once too many patterns were seen) is kept as its
// text. The text of any line is made again when it is asked for, byte for byte as given.
//
// Lines are numbered from 0; a line holds no "\n". Not safe for use from two threads at once;
// a copy is independent of the original.
class LogStore
{
public:
    // Appends one line, which holds no "\n".
    void appendLine(std::string_view line);
    // Appends text that may hold several lines joined by "\n" (an empty text is one empty
    // line, as a text box's last line may be).
    void appendLines(std::string_view text);

    std::uint64_t lineCount() const { return lineCount_; }
    bool empty() const { return lineCount_ == 0; }

    // The text of line index, which must be below lineCount().
    std::string line(std::uint64_t index) const;
    // Appends the text of line index to out.
    void appendLineText(std::uint64_t index, std::string &out) const;

    // Gives the lines from first on, in order, to visit, each once, until visit returns false
    // or the store's end. The text given is valid only during the call.
    void forEachLine(std::uint64_t first,
                     const std::function<bool(std::string_view line)> &visit) const;

    // Puts lines in the place of count lines from first on (count may be 0: an insertion;
    // first may be lineCount(): an append). What stays keeps its text.
    void replaceLines(std::uint64_t first, std::uint64_t count,
                      const std::vector<std::string> &lines);

    void clear();

    // How many records hold the lines; for tests and benchmarks of the compaction.
    std::size_t recordCount() const;

private:
    // One line's pattern: the text before and after its address, or the whole text when
    // it holds none.
    struct Pattern
    {
        std::string before;
        std::string after;
        bool hasAddress = false;
    };
    // Groups of lines of one shape, or one line of text (shape TextShape).
    struct Record
    {
        std::uint64_t firstLine = 0;
        std::uint32_t shape = 0;
        std::uint32_t first = 0;  // the first group's address; for text, its index in texts_
        std::uint32_t groups = 1; // how many groups
        // Where the last octet starts and ends in the walk of the range that the groups
        // follow; known once the run went from one last octet's end to the next start.
        std::uint8_t low = 0;
        std::uint8_t high = 255;
        bool rowKnown = false;
    };
    // The group of lines being added, not a record yet: the next line may still join it.
    struct OpenGroup
    {
        std::vector<std::uint32_t> patterns;
        std::uint32_t address = 0;
        bool hasAddress = false;
    };

    static constexpr std::uint32_t TextShape = 0xFFFF'FFFF;

    std::uint64_t linesIn(const Record &record) const;
    std::uint64_t closedLines() const;
    std::uint32_t addressOf(const Record &record, std::uint64_t group) const;
    // The pattern of the line, or nothing when it fits none and is kept as text.
    bool patternOf(std::string_view line, std::uint32_t &pattern, std::uint32_t &address);
    void appendPatternText(std::uint32_t pattern, std::uint32_t address, std::string &out) const;
    void closeGroup();
    void addTextRecord(std::uint64_t firstLine, std::string_view line);
    bool extends(Record &record, std::uint32_t shape, std::uint32_t address) const;
    // The record that holds the line: a binary search in the closed records.
    std::size_t recordOf(std::uint64_t index) const;
    // Splits records so that one begins at line index (at most lineCount()); returns its
    // position in records_.
    std::size_t cutAt(std::uint64_t index);
    void groupLineText(std::uint32_t shape, std::size_t inGroup, std::uint32_t address,
                       std::string &out) const;

    std::vector<Record> records_;
    std::vector<std::string> texts_;
    std::vector<Pattern> patterns_;
    std::unordered_map<std::string, std::uint32_t> patternIds_;
    std::vector<std::vector<std::uint32_t>> shapes_;
    std::map<std::vector<std::uint32_t>, std::uint32_t> shapeIds_;
    std::vector<bool> shapeHasAddress_;
    OpenGroup open_;
    std::uint64_t lineCount_ = 0;
};

#include "core/activity_log/log_store.h"

#include "core/activity_log/address_slot.h"

#include <algorithm>
#include <limits>

namespace {

// Beyond these many patterns and shapes, lines are kept as text: a log of lines that share
// nothing (every host's own name) costs its text, not a table of patterns that never repeat.
constexpr std::size_t MaxPatterns = 4096;
constexpr std::size_t MaxShapes = 4096;
// An address's lines are a handful; a longer group is a log that does not name addresses.
constexpr std::size_t MaxGroupLines = 32;

std::string patternKey(bool hasAddress, std::string_view before, std::string_view after)
{
    std::string key;
    key.reserve(before.size() + after.size() + 12);
    key += hasAddress ? 'A' : 'T';
    key += std::to_string(before.size());
    key += ':';
    key += before;
    key += after;
    return key;
}

} // namespace

void LogStore::appendLine(std::string_view line)
{
    std::uint32_t pattern = 0;
    std::uint32_t address = 0;
    if (!patternOf(line, pattern, address)) {
        closeGroup();
        addTextRecord(lineCount_, line);
        ++lineCount_;
        return;
    }
    const bool hasAddress = patterns_[pattern].hasAddress;
    // A line that names another address, or the first address after lines that named none,
    // begins the next group.
    if (!open_.patterns.empty() &&
        ((hasAddress && (!open_.hasAddress || address != open_.address)) ||
         open_.patterns.size() >= MaxGroupLines))
        closeGroup();
    open_.patterns.push_back(pattern);
    if (hasAddress) {
        open_.address = address;
        open_.hasAddress = true;
    }
    ++lineCount_;
}

void LogStore::appendLines(std::string_view text)
{
    for (;;) {
        const std::size_t end = text.find('\n');
        appendLine(text.substr(0, end));
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

std::string LogStore::line(std::uint64_t index) const
{
    std::string text;
    appendLineText(index, text);
    return text;
}

void LogStore::appendLineText(std::uint64_t index, std::string &out) const
{
    const std::uint64_t closed = closedLines();
    if (index >= closed) {
        appendPatternText(open_.patterns[static_cast<std::size_t>(index - closed)], open_.address,
                          out);
        return;
    }
    const Record &record = records_[recordOf(index)];
    const std::uint64_t within = index - record.firstLine;
    if (record.shape == TextShape) {
        out += texts_[record.first];
        return;
    }
    const std::size_t groupLines = shapes_[record.shape].size();
    groupLineText(record.shape, static_cast<std::size_t>(within % groupLines),
                  addressOf(record, within / groupLines), out);
}

void LogStore::forEachLine(std::uint64_t first,
                           const std::function<bool(std::string_view line)> &visit) const
{
    std::string text;
    const std::uint64_t closed = closedLines();
    std::uint64_t index = first;
    for (std::size_t at = index < closed ? recordOf(index) : records_.size(); at < records_.size();
         ++at) {
        const Record &record = records_[at];
        const std::uint64_t end = record.firstLine + linesIn(record);
        if (record.shape == TextShape) {
            if (!visit(texts_[record.first]))
                return;
            index = end;
            continue;
        }
        const std::size_t groupLines = shapes_[record.shape].size();
        for (; index < end; ++index) {
            const std::uint64_t within = index - record.firstLine;
            text.clear();
            groupLineText(record.shape, static_cast<std::size_t>(within % groupLines),
                          addressOf(record, within / groupLines), text);
            if (!visit(text))
                return;
        }
    }
    for (; index < lineCount_; ++index) {
        text.clear();
        appendPatternText(open_.patterns[static_cast<std::size_t>(index - closed)], open_.address,
                          text);
        if (!visit(text))
            return;
    }
}

void LogStore::replaceLines(std::uint64_t first, std::uint64_t count,
                            const std::vector<std::string> &lines)
{
    closeGroup();
    first = std::min(first, lineCount_);
    count = std::min(count, lineCount_ - first);
    const std::size_t from = cutAt(first);
    const std::size_t to = cutAt(first + count);
    for (std::size_t at = from; at < to; ++at) {
        if (records_[at].shape == TextShape)
            std::string().swap(texts_[records_[at].first]); // its slot stays, empty
    }
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(from),
                   records_.begin() + static_cast<std::ptrdiff_t>(to));
    // What the user typed stays their text, as typed.
    std::vector<Record> typed;
    typed.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        typed.push_back(Record{first + i, TextShape, static_cast<std::uint32_t>(texts_.size())});
        texts_.push_back(lines[i]);
    }
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(from), typed.begin(),
                    typed.end());
    for (std::size_t at = from + typed.size(); at < records_.size(); ++at)
        records_[at].firstLine = records_[at].firstLine - count + lines.size();
    lineCount_ = lineCount_ - count + lines.size();
}

void LogStore::clear()
{
    *this = LogStore();
}

std::size_t LogStore::recordCount() const
{
    if (open_.patterns.empty())
        return records_.size();
    // The group being added counts as the record it will extend or begin.
    const auto shape = shapeIds_.find(open_.patterns);
    if (shape == shapeIds_.end() || records_.empty())
        return records_.size() + 1;
    Record last = records_.back();
    return records_.size() + (extends(last, shape->second, open_.address) ? 0 : 1);
}

std::uint64_t LogStore::linesIn(const Record &record) const
{
    if (record.shape == TextShape)
        return 1;
    return std::uint64_t{record.groups} * shapes_[record.shape].size();
}

std::uint64_t LogStore::closedLines() const
{
    return lineCount_ - open_.patterns.size();
}

// Within a row the addresses count up by one; after the row's last octet the walk goes on
// at the next row's first, carrying into the octets on the left as a range's walk does.
std::uint32_t LogStore::addressOf(const Record &record, std::uint64_t group) const
{
    if (!record.rowKnown)
        return record.first + static_cast<std::uint32_t>(group);
    const std::uint64_t rowLength = std::uint64_t{record.high} - record.low + 1;
    const std::uint64_t offset = (record.first & 0xFFu) - record.low + group;
    const std::uint64_t row = (record.first >> 8) + offset / rowLength;
    return static_cast<std::uint32_t>(row << 8 | (record.low + offset % rowLength));
}

bool LogStore::patternOf(std::string_view line, std::uint32_t &pattern, std::uint32_t &address)
{
    const std::optional<AddressSlot> slot = findAddressSlot(line);
    const std::string key =
        slot ? patternKey(true, slot->before, slot->after) : patternKey(false, line, {});
    address = slot ? slot->address : 0;
    if (const auto known = patternIds_.find(key); known != patternIds_.end()) {
        pattern = known->second;
        return true;
    }
    if (patterns_.size() >= MaxPatterns)
        return false;
    pattern = static_cast<std::uint32_t>(patterns_.size());
    if (slot)
        patterns_.push_back({std::string(slot->before), std::string(slot->after), true});
    else
        patterns_.push_back({std::string(line), {}, false});
    patternIds_.emplace(key, pattern);
    return true;
}

void LogStore::appendPatternText(std::uint32_t pattern, std::uint32_t address,
                                 std::string &out) const
{
    const Pattern &made = patterns_[pattern];
    out += made.before;
    if (made.hasAddress) {
        appendDotted(out, address);
        out += made.after;
    }
}

void LogStore::groupLineText(std::uint32_t shape, std::size_t inGroup, std::uint32_t address,
                             std::string &out) const
{
    appendPatternText(shapes_[shape][inGroup], address, out);
}

void LogStore::closeGroup()
{
    if (open_.patterns.empty())
        return;
    const std::uint64_t firstLine = closedLines();
    std::uint32_t shape = 0;
    if (const auto known = shapeIds_.find(open_.patterns); known != shapeIds_.end()) {
        shape = known->second;
    } else if (shapes_.size() < MaxShapes) {
        shape = static_cast<std::uint32_t>(shapes_.size());
        shapes_.push_back(open_.patterns);
        shapeIds_.emplace(open_.patterns, shape);
        shapeHasAddress_.push_back(open_.hasAddress);
    } else {
        const OpenGroup group = std::move(open_);
        open_ = {};
        std::string text;
        for (std::size_t i = 0; i < group.patterns.size(); ++i) {
            text.clear();
            appendPatternText(group.patterns[i], group.address, text);
            addTextRecord(firstLine + i, text);
        }
        return;
    }
    const std::uint32_t address = open_.hasAddress ? open_.address : 0;
    if (records_.empty() || !extends(records_.back(), shape, address))
        records_.push_back(Record{firstLine, shape, address});
    open_.patterns.clear();
    open_.hasAddress = false;
    open_.address = 0;
}

void LogStore::addTextRecord(std::uint64_t firstLine, std::string_view line)
{
    records_.push_back(Record{firstLine, TextShape, static_cast<std::uint32_t>(texts_.size())});
    texts_.emplace_back(line);
}

bool LogStore::extends(Record &record, std::uint32_t shape, std::uint32_t address) const
{
    if (record.shape != shape || record.groups == std::numeric_limits<std::uint32_t>::max())
        return false;
    if (!shapeHasAddress_[shape]) {
        ++record.groups;
        return true;
    }
    const std::uint32_t last = addressOf(record, record.groups - 1);
    const bool lastRow = (last >> 8) == 0xFF'FFFFu;
    if (record.rowKnown) {
        std::uint32_t next = 0;
        if ((last & 0xFFu) < record.high)
            next = last + 1;
        else if (!lastRow)
            next = ((last >> 8) + 1) << 8 | record.low;
        else
            return false;
        if (address != next)
            return false;
    } else if ((last & 0xFFu) < 0xFFu && address == last + 1) {
        // still within the first row
    } else if (!lastRow && (address >> 8) == (last >> 8) + 1 &&
               (address & 0xFFu) <= (record.first & 0xFFu)) {
        // The first turn to the next row tells where the walk's rows start and end.
        record.rowKnown = true;
        record.low = static_cast<std::uint8_t>(address & 0xFFu);
        record.high = static_cast<std::uint8_t>(last & 0xFFu);
    } else {
        return false;
    }
    ++record.groups;
    return true;
}

std::size_t LogStore::recordOf(std::uint64_t index) const
{
    const auto after = std::upper_bound(
        records_.begin(), records_.end(), index,
        [](std::uint64_t line, const Record &record) { return line < record.firstLine; });
    return static_cast<std::size_t>(after - records_.begin()) - 1;
}

std::size_t LogStore::cutAt(std::uint64_t index)
{
    if (index >= closedLines())
        return records_.size();
    const std::size_t at = recordOf(index);
    const Record record = records_[at];
    if (record.firstLine == index)
        return at;
    // Only a record of groups holds more than one line: it becomes the groups before the cut,
    // the lines of the group cut through as text, and the groups after.
    const std::size_t groupLines = shapes_[record.shape].size();
    const std::uint64_t within = index - record.firstLine;
    const std::uint64_t cutGroup = within / groupLines;
    std::vector<Record> pieces;
    if (cutGroup > 0) {
        Record head = record;
        head.groups = static_cast<std::uint32_t>(cutGroup);
        pieces.push_back(head);
    }
    std::uint64_t tailGroup = cutGroup;
    if (within % groupLines != 0) {
        const std::uint32_t address = addressOf(record, cutGroup);
        std::string text;
        for (std::size_t i = 0; i < groupLines; ++i) {
            text.clear();
            groupLineText(record.shape, i, address, text);
            pieces.push_back(Record{record.firstLine + cutGroup * groupLines + i, TextShape,
                                    static_cast<std::uint32_t>(texts_.size())});
            texts_.push_back(text);
        }
        ++tailGroup;
    }
    if (tailGroup < record.groups) {
        Record tail = record;
        tail.firstLine = record.firstLine + tailGroup * groupLines;
        tail.first = shapeHasAddress_[record.shape] ? addressOf(record, tailGroup) : 0;
        tail.groups = static_cast<std::uint32_t>(record.groups - tailGroup);
        pieces.push_back(tail);
    }
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(),
                    pieces.end());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].firstLine == index)
            return at + i;
    }
    return at + pieces.size(); // not reached: a cut inside a record lands on a piece
}

#include "bench/text_table.h"

#include <algorithm>

namespace {

// Columns are padded by characters, so that "×" and "≤" count as one.
std::size_t displayWidth(const std::string &text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void printRow(std::ostream &out, const std::vector<std::string> &row,
              const std::vector<std::size_t> &widths)
{
    out << '|';
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string cell = i < row.size() ? row[i] : std::string();
        out << ' ' << cell << std::string(widths[i] - displayWidth(cell), ' ') << " |";
    }
    out << '\n';
}

} // namespace

void TextTable::print(std::ostream &out) const
{
    std::vector<std::size_t> widths;
    for (const std::string &title : header_)
        widths.push_back(std::max<std::size_t>(3, displayWidth(title)));
    for (const auto &row : rows_) {
        for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(row[i]));
    }
    printRow(out, header_, widths);
    out << '|';
    for (const std::size_t width : widths)
        out << std::string(width + 2, '-') << '|';
    out << '\n';
    for (const auto &row : rows_)
        printRow(out, row, widths);
}

#pragma once

#include <ostream>
#include <string>
#include <vector>

// A table printed in Markdown, its columns padded to their widest cell.
class TextTable
{
public:
    explicit TextTable(std::vector<std::string> header) : header_(std::move(header)) {}

    void addRow(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void print(std::ostream &out) const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

#include "core/activity_log/log_file.h"

#include "core/output/text_file.h"

namespace {

// Lines go to the file in pieces of about this many bytes.
constexpr std::size_t PieceBytes = 64 * 1024;

} // namespace

void writeLogFile(const std::string &path, const LogStore &log, const WriteCancel *cancel)
{
    TextFile file(path, cancel);
    std::string piece;
    piece.reserve(PieceBytes + 256);
    bool first = true;
    log.forEachLine(0, [&](std::string_view line) {
        if (!first)
            piece += '\n';
        first = false;
        piece += line;
        if (piece.size() >= PieceBytes) {
            file.write(piece);
            piece.clear();
        }
        return true;
    });
    file.write(piece);
    file.close();
}

#include "ui/results/ExportJobs.h"

#include "core/output/export_files.h"
#include "core/output/text_file.h"

#include <QStringView>

#include <algorithm>

namespace {

// The log goes to the file encoded a piece at a time, so that a long log is never held
// twice more, as UTF-8 and with its line breaks changed.
constexpr qsizetype PieceLength = 16 * 1024;

} // namespace

FileExport::Job resultsExport(std::string path, std::vector<ResultsModel::Row> rows)
{
    return [path = std::move(path), rows = std::move(rows)](const WriteCancel &cancel) {
        writeResultsFile(
            path, rows.size(), [&rows](std::size_t i) { return ResultsModel::resultRow(rows[i]); },
            &cancel);
    };
}

FileExport::Job activityExport(std::string path, QString text)
{
    return [path = std::move(path), text = std::move(text)](const WriteCancel &cancel) {
        TextFile file(path, &cancel);
        for (QStringView rest(text); !rest.isEmpty();) {
            qsizetype length = std::min(rest.size(), PieceLength);
            // A character outside the basic plane stays whole in one piece.
            if (length < rest.size() && rest[length - 1].isHighSurrogate())
                --length;
            const QByteArray piece = rest.first(length).toUtf8();
            file.write({piece.constData(), static_cast<std::size_t>(piece.size())});
            rest = rest.sliced(length);
        }
        file.close();
    };
}

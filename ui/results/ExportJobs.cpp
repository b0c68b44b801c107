#include "ui/results/ExportJobs.h"

#include "core/output/export_files.h"
#include "core/output/text_file.h"
#include "ui/results/DeviceModel.h"

#include <QDateTime>

#include <QStringView>

#include <algorithm>

namespace {

// The log goes to the file encoded a piece at a time, so that a long log is never held
// twice more, as UTF-8 and with its line breaks changed.
constexpr qsizetype PieceLength = 16 * 1024;

// A CSV field, quoted where its text would otherwise end it.
void appendField(std::string &line, const QString &text)
{
    const std::string field = text.toStdString();
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        line += field;
        return;
    }
    line += '"';
    for (const char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

QString fullTime(std::int64_t seconds)
{
    if (seconds <= 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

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

std::string deviceCsvLine(const DeviceRecord &record)
{
    std::string line;
    for (int column = 0; column < DeviceModel::ColumnCount; ++column) {
        if (column > 0)
            line += ',';
        if (column == DeviceModel::FirstSeenColumn)
            appendField(line, fullTime(record.firstSeen));
        else if (column == DeviceModel::LastSeenColumn)
            appendField(line, fullTime(record.lastSeen));
        else
            appendField(line, DeviceModel::cellText(record, column));
    }
    return line;
}

FileExport::Job devicesExport(std::string path, std::vector<DeviceRecord> records)
{
    return [path = std::move(path), records = std::move(records)](const WriteCancel &cancel) {
        TextFile file(path, &cancel);
        std::string line;
        for (int column = 0; column < DeviceModel::ColumnCount; ++column) {
            if (column > 0)
                line += ',';
            appendField(line, DeviceModel::headerText(column));
        }
        file.write(line);
        // Lines joined by "\n": the text file ends each in CR LF, the last one at close().
        for (const DeviceRecord &record : records) {
            line = '\n' + deviceCsvLine(record);
            file.write(line);
        }
        file.close();
    };
}

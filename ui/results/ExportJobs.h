#pragma once

#include "core/devices/device_record.h"
#include "ui/results/FileExport.h"
#include "ui/results/ResultsModel.h"

#include <string>
#include <vector>

// What "Export CSV" writes to path: the rows of the results table as they stood.
FileExport::Job resultsExport(std::string path, std::vector<ResultsModel::Row> rows);

// What "Export TXT" writes to path: the activity log's text as it stood, its lines joined by
// "\n" as the log view gives them.
FileExport::Job activityExport(std::string path, QString text);

// What "Export Device List" writes to path: a header row, then one row per device as the
// device list shows it, its times with their dates; comma-separated, a field quoted where it
// holds a comma, a quote or a line break, CR LF after every line.
FileExport::Job devicesExport(std::string path, std::vector<DeviceRecord> records);
// One device as that file has it, without the line end.
std::string deviceCsvLine(const DeviceRecord &record);

#pragma once

#include "ui/results/FileExport.h"
#include "ui/results/ResultsModel.h"

#include <string>
#include <vector>

// What "Export CSV" writes to path: the rows of the results table as they stood.
FileExport::Job resultsExport(std::string path, std::vector<ResultsModel::Row> rows);

// What "Export TXT" writes to path: the activity log's text as it stood, its lines joined by
// "\n" as the log view gives them.
FileExport::Job activityExport(std::string path, QString text);

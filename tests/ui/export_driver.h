#pragma once

// Exports as a user meets them: a file is written while the window goes on, and the
// export commands come back when it has been written, has failed (after its error box) or
// has been cancelled.

#include "tests/ui/form_driver.h"

inline bool exportCommandsAvailable(TForm1 &form)
{
    return isEnabled(form, "bEXcsv") && isEnabled(form, "bEXtxt") &&
           child<QAction>(form, "ExportResults1")->isEnabled() &&
           child<QAction>(form, "ExportActivity1")->isEnabled();
}

// Waits for the export under way, if any, to end.
[[nodiscard]] inline bool exportEnded(TForm1 &form)
{
    return QTest::qWaitFor([&form] { return exportCommandsAvailable(form); }, 20000);
}

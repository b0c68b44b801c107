#pragma once

#include <QString>

// A tooltip that shows text exactly as it is. Qt takes a tooltip that looks like markup for
// rich text and renders it (images, links, styles); a tip that may hold a host's name, a
// file's path or any other text from outside goes through this first, so that such a text
// shows as the characters it holds. A text that Qt would show plainly anyway stays as it is.
QString plainTip(const QString &text);

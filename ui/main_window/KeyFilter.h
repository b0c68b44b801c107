#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

// Lets a key press reach widget only when keyAllowed says so; every other event, and text
// that arrives without a key press (a paste, a drop), passes untouched. The filter lives
// as long as the widget.
void filterKeys(QWidget *widget, std::function<bool(const QKeyEvent &)> keyAllowed);

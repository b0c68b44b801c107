#pragma once

class QWidget;

// Puts a window of its own (not yet shown, or shown) where all of it can be seen on the
// screen of owner's window: as large as it is, or as that screen's available area allows,
// centred on owner's window and then moved in from any edge it would cross, its frame
// included. A small screen (800 pixels high, say) would otherwise leave it partly below the
// bottom, where the window manager may not move it.
void fitOnScreenOf(QWidget *window, const QWidget *owner);

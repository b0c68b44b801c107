#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// A network pasted as "a.b.c.d/nn" into either address box fills both boxes with the block's
// first and last address, and tell says so. Typed keys stay with the key filter, which drops
// a "/"; a typed "/" shows a short tip at its box on how to give a network instead.
void acceptPastedNetworks(QLineEdit *startBox, QLineEdit *endBox,
                          std::function<void(const QString &)> tell);

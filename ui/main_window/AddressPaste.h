#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// A network pasted as "a.b.c.d/nn" into either address box fills both boxes with its host
// addresses, and tell says so; a range pasted as "a.b.c.d-e.f.g.h" or "a.b.c.d-h" fills them
// with its two ends. Typed keys stay with the key filter, which drops
// a "/"; a typed "/" shows a short tip at its box on how to give a network instead.
void acceptPastedNetworks(QLineEdit *startBox, QLineEdit *endBox,
                          std::function<void(const QString &)> tell);

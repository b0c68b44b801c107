#pragma once

#include <QtTest>

// The main of a window test: the application is named as the program names itself at
// start-up, since error boxes take it as their caption.
#define QUILLET_UI_TEST_MAIN(TestObject)                                                           \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP();                                             \
                       QApplication::setApplicationName(QStringLiteral("Quillet 2.0"));)

#pragma once

// The tests' main: the run time prepared as the program prepares it, then QtTest as
// QTEST_MAIN runs it.
#include "formular.h"
#include "laufzeit.h"

#include <QApplication>
#include <QTest>

#define OSZI_TEST_MAIN(Klasse)                                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        oszi::laufzeitVorbereiten();                                                               \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        Klasse test;                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

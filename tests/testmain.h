#pragma once

// The tests' main: the run time prepared as the program prepares it, then QtTest as
// QTEST_MAIN runs it.
#include "anwendung.h"
#include "zugang.h"

#include <QApplication>
#include <QTest>

#define OSZI_TEST_MAIN(Klasse)                                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        oszi::anwendungVorbereiten();                                                              \
        QApplication app(argc, argv);                                                              \
        oszi::zugangEinrichten();                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        Klasse test;                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#pragma once

// The tests' main: the run time prepared as the program prepares it, then QtTest as
// QTEST_MAIN runs it. The accessibility layer is set up where the test links it (a test of the
// panel); a test of a room below it has no such layer, as its headers are not found there.
#include "anwendung.h"
#if __has_include("zugang.h")
#include "zugang.h"
#define OSZI_ZUGANG_EINRICHTEN() oszi::zugangEinrichten()
#else
#define OSZI_ZUGANG_EINRICHTEN()
#endif

#include <QApplication>
#include <QTest>

// The run time prepared, then the test functions of `Klasse`: what a test's main does, after
// whatever it sets up first (a display of its own).
template <class Klasse> int testsAusfuehren(int argc, char *argv[])
{
    oszi::anwendungVorbereiten();
    QApplication app(argc, argv);
    OSZI_ZUGANG_EINRICHTEN();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Klasse test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#define OSZI_TEST_MAIN(Klasse)                                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        return testsAusfuehren<Klasse>(argc, argv);                                                \
    }

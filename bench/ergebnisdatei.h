#pragma once

// The benchmark's results files: what a run was and what it found, as the file holds it, the
// file written and read back, and the README's tables made from such files. A file is CSV,
// one line a row, "messung,groesse,wert,einheit": first the run's particulars (rows of
// "angabe"), then one row a figure.
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace bench {

// One figure of a run: the measurement, what was measured, the value and its unit, and the
// most it can be (a share of a whole: 1), which the file does not hold.
struct Wert
{
    QString messung, groesse;
    double wert;
    QString einheit;
    double hoechstens = std::numeric_limits<double>::infinity();
};

// Why a figure cannot be true, or nothing where it can: every figure of the benchmark is a
// cost, a time, a rate, a count, a share or a spread, so none is below 0 (where one is, it is
// the difference of two measurements and their noise is larger than what it measures), none
// above its most, and each is a finite number.
QString unmoeglich(const Wert &w);

// What a run was.
struct Angaben
{
    QString plattform; // Qt's platform plugin: xcb, wayland, offscreen
    bool messbau = false; // the benchmark's build (build-bench/), or the program as shipped
    bool zugangsbus = false; // with a screen reader's accessibility bus
    QString prozessor, kerne, system, qt, uebersetzer;
    QString durchgaenge; // the rounds of the alternating slices
    QString datum; // when it ran, ISO 8601 in UTC
};

struct Ergebnisdatei
{
    Angaben angaben;
    std::vector<Wert> werte; // in the order the run reported them
};

// The file written into the run's folder as <platform>-<build>[-zugangsbus].csv: its path, or
// nothing where it could not be written.
QString schreiben(const QString &ordner, const Ergebnisdatei &d);
// The file read; where it cannot be read, is not in that form, or is not as the benchmark
// writes it (written again it would differ), false, and `fehler` says why.
bool lesen(const QString &pfad, Ergebnisdatei &d, QString &fehler);

// The README's tables from the files of one run: one table a platform, a column a file (the
// benchmark's build, as shipped, as shipped with the accessibility bus), a row a figure, the
// rows in the order of `messungen` and each measurement's figures in the order the files hold
// them. A figure that cannot be true is left out, and `ausgelassen` says which and why.
QString tabellen(const std::vector<Ergebnisdatei> &dateien, const QStringList &messungen,
    QStringList &ausgelassen);

} // namespace bench

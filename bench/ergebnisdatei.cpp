/*
 * Turns a run's results into CSV text and back, and lays several such results out as Markdown
 * tables. Writing and reading share one table of particulars, so a row's name, its place in the
 * file and the member behind it are set in one spot. Reading parses the text, renders the parsed
 * result again and accepts the file only if both texts are the same, so the rendering code defines
 * the format. The tables start from results already in memory, put each figure through the
 * plausibility check and place those that pass by measurement and figure name.
 */
#include "ergebnisdatei.h"

#include "runden.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace bench {

namespace {

const char Kopf[] = "messung,groesse,wert,einheit";
const char Angabe[] = "angabe"; // the first field of a particular's row

// The two words a yes-or-no particular is written as.
struct Woerter
{
    const char *nein, *ja;
};
// These words are file content as well as column headings: the reader accepts no others, so
// changing one makes files written earlier unreadable.
const Woerter Bau { "as shipped", "the benchmark's build" };
const Woerter JaNein { "no", "yes" };

// The particulars, in the order the file holds them: a text, or a yes or no in words.
struct Feld
{
    const char *name;
    QString Angaben::*text;
    bool Angaben::*jaNein;
    const Woerter *woerter;
};
// Each entry sets either `text`, or `jaNein` together with `woerter`; the other pointers are null,
// and the code picks the case by testing `text`. Adding, renaming or reordering an entry makes
// existing files unreadable, since the reader wants a row for each and compares the whole text.
const Feld Felder[] = {
    { "plattform", &Angaben::plattform, nullptr, nullptr },
    { "bau", nullptr, &Angaben::messbau, &Bau },
    { "zugangsbus", nullptr, &Angaben::zugangsbus, &JaNein },
    { "prozessor", &Angaben::prozessor, nullptr, nullptr },
    { "kerne", &Angaben::kerne, nullptr, nullptr },
    { "system", &Angaben::system, nullptr, nullptr },
    { "qt", &Angaben::qt, nullptr, nullptr },
    { "uebersetzer", &Angaben::uebersetzer, nullptr, nullptr },
    { "durchgaenge", &Angaben::durchgaenge, nullptr, nullptr },
    { "datum", &Angaben::datum, nullptr, nullptr },
};

QString wort(const char *w)
{
    return QString::fromUtf8(w);
}

QString angabe(const Feld &f, const Angaben &a)
{
    return f.text ? a.*f.text : wort(a.*f.jaNein ? f.woerter->ja : f.woerter->nein);
}

// A field of the file: quoted where it holds a separator or a quote.
QString feld(QString s)
{
    // A field such as a"b,c becomes "a""b,c". The replacement may work in place because `s` is the
    // function's own copy.
    if (s.contains(',') || s.contains('"') || s.contains('\n'))
        return '"' + s.replace('"', QLatin1String("\"\"")) + '"';
    return s;
}

// The rows of a CSV text and their fields; false where a quote is left open.
bool zeilenLesen(const QString &text, std::vector<QStringList> &zeilen)
{
    QStringList felder;
    QString f;
    bool zitiert = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The doubled quote has to be tested before the single one, which would otherwise close
        // and reopen the quoting and lose the character. In "a""b" the first quote opens, the
        // middle pair adds one quote and the last closes, giving a"b.
        if (zitiert && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            f += '"';
            ++i;
        } else if (c == '"') {
            zitiert = !zitiert;
        } else if (c == ',' && !zitiert) {
            felder << f;
            f.clear();
        } else if (c == '\n' && !zitiert) {
            felder << f;
            f.clear();
            zeilen.push_back(felder);
            felder.clear();
        } else {
            f += c;
        }
    }
    // A last line without a line break still counts as a row; after a final line break both are
    // empty and no blank row is added.
    if (!f.isEmpty() || !felder.isEmpty())
        zeilen.push_back(felder << f);
    return !zitiert;
}

QString wertText(double w)
{
    // Six significant digits survive the way through a double and back, so a value read from a
    // file is written again with the same text. The check in `lesen` depends on that.
    return QString::number(w, 'g', 6);
}

// A figure as the README shows it: whole numbers from 1000 on, with thousands separated; three
// significant digits below.
QString zahl(double w)
{
    if (std::abs(w) >= 1000) {
        QString t = QString::number(oszi::runden(w));
        // Commas go in from the right, so an insertion does not shift the places still to come:
        // 1234567 becomes 1234,567 and then 1,234,567. The lower bound keeps a comma from
        // following the minus sign: -123456 ends as -123,456.
        for (qsizetype i = t.size() - 3; i > (t.startsWith('-') ? 1 : 0); i -= 3)
            t.insert(i, QLatin1Char(','));
        return t;
    }
    // Zero has no logarithm, so it must be gone before the next step.
    if (w == 0)
        return QStringLiteral("0");
    // Decimals follow from the power of ten: 45.67 has power 1 and gets one (45.7), 0.01234 has
    // power -2 and gets four (0.0123). From 100 on there are none.
    const int stellen = std::max(0, 2 - int(std::floor(std::log10(std::abs(w)))));
    return QString::number(w, 'f', stellen);
}

} // namespace

QString unmoeglich(const Wert &w)
{
    const QString wert
        = w.groesse + ", " + wertText(w.wert) + (w.einheit.isEmpty() ? "" : ' ' + w.einheit);
    // This has to come first: a NaN compares false with everything and would pass both range tests
    // below.
    if (!std::isfinite(w.wert))
        return wert + QStringLiteral(": not a finite number");
    if (w.wert < 0)
        return wert
            + QStringLiteral(": below 0, which no figure of the benchmark can be; it is the "
                             "difference of two measurements, and their noise is larger than "
                             "what it measures");
    // Without a stated bound `hoechstens` is infinite and this cannot apply. That includes figures
    // read back from a file, which carry no bound.
    if (w.wert > w.hoechstens)
        return wert + QStringLiteral(": above %1, the most it can be").arg(wertText(w.hoechstens));
    return {};
}

namespace {

QString dateiname(const Angaben &a)
{
    // For example xcb-auslieferung-zugangsbus.csv. Two runs that agree in these three particulars
    // share a name, so in one folder the later replaces the earlier.
    return a.plattform + (a.messbau ? QStringLiteral("-messbau") : QStringLiteral("-auslieferung"))
        + (a.zugangsbus ? QStringLiteral("-zugangsbus") : QString()) + QStringLiteral(".csv");
}

QString text(const Ergebnisdatei &d)
{
    QString t = QLatin1String(Kopf) + '\n';
    // The trailing comma leaves the unit empty, so that a particular's row has four fields like a
    // figure's.
    for (const Feld &f : Felder)
        t += QLatin1String(Angabe) + ',' + feld(wort(f.name)) + ',' + feld(angabe(f, d.angaben))
            + ",\n";
    for (const Wert &w : d.werte)
        t += feld(w.messung) + ',' + feld(w.groesse) + ',' + wertText(w.wert) + ','
            + feld(w.einheit) + '\n';
    return t;
}

// `d` stays untouched until the header has been accepted; after that it is emptied and filled row
// by row, so on a later failure it holds only what the rows before gave.
bool ausText(const QString &text, Ergebnisdatei &d, QString &fehler)
{
    std::vector<QStringList> zeilen;
    if (!zeilenLesen(text, zeilen)) {
        fehler = QStringLiteral("a quote is not closed");
        return false;
    }
    if (zeilen.empty() || zeilen.front().join(',') != QLatin1String(Kopf)) {
        fehler = QStringLiteral("the first line is not \"%1\"").arg(QLatin1String(Kopf));
        return false;
    }
    d = {};
    std::map<QString, bool> gelesen;
    for (size_t i = 1; i < zeilen.size(); ++i) {
        const QStringList &z = zeilen[i];
        // The header is row 1, so the first row after it is reported as row 2. A quoted line break
        // does not start a new row in this count.
        const QString wo = QStringLiteral("row %1: ").arg(i + 1);
        if (z.size() != 4) {
            fehler = wo + QStringLiteral("%1 fields, not 4").arg(z.size());
            return false;
        }
        // The first field alone decides the kind of row, so a measurement cannot itself be called
        // "angabe".
        if (z[0] != QLatin1String(Angabe)) {
            bool zahl = false;
            const double w = z[2].toDouble(&zahl);
            if (!zahl) {
                fehler = wo + QStringLiteral("the value \"%1\" is not a number").arg(z[2]);
                return false;
            }
            d.werte.push_back({ z[0], z[1], w, z[3] });
            continue;
        }
        const Feld *f = nullptr;
        for (const Feld &g : Felder)
            if (z[1] == QLatin1String(g.name))
                f = &g;
        if (!f) {
            fehler = wo + QStringLiteral("no particular \"%1\"").arg(z[1]);
            return false;
        }
        if (f->text) {
            d.angaben.*f->text = z[2];
        } else if (z[2] == wort(f->woerter->ja) || z[2] == wort(f->woerter->nein)) {
            d.angaben.*f->jaNein = z[2] == wort(f->woerter->ja);
        } else {
            fehler = wo
                + QStringLiteral("%1 is \"%2\" or \"%3\"")
                      .arg(z[1], wort(f->woerter->nein), wort(f->woerter->ja));
            return false;
        }
        gelesen[z[1]] = true;
    }
    // Looking up a name that was never stored creates it as false, which is what marks a
    // particular as absent.
    for (const Feld &f : Felder)
        if (!gelesen[wort(f.name)]) {
            fehler = QStringLiteral("no row for the particular \"%1\"").arg(wort(f.name));
            return false;
        }
    return true;
}

} // namespace

QString schreiben(const QString &ordner, const Ergebnisdatei &d)
{
    QDir().mkpath(ordner);
    QFile datei(ordner + '/' + dateiname(d.angaben));
    // The write may only fill the buffer; the flush brings out an error that shows when the data
    // is handed to the system.
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate) || datei.write(text(d).toUtf8()) < 0
        || !datei.flush())
        return {};
    return datei.fileName();
}

bool lesen(const QString &pfad, Ergebnisdatei &d, QString &fehler)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        fehler = QStringLiteral("cannot be read");
        return false;
    }
    const QString geschrieben = QString::fromUtf8(f.readAll());
    if (!ausText(geschrieben, d, fehler))
        return false;
    // This catches what the parser lets through: rows in another order, a particular given twice,
    // needless quotes, or a value such as 0.50, which would be written as 0.5.
    if (text(d) != geschrieben) {
        fehler = QStringLiteral("not as the benchmark writes its results");
        return false;
    }
    return true;
}

QString tabellen(const std::vector<Ergebnisdatei> &dateien, const QStringList &messungen,
    QStringList &ausgelassen)
{
    if (dateien.empty())
        return {};
    // The caption describes the first file only, so the files passed together should come from the
    // same run.
    const Angaben &a = dateien.front().angaben;
    QString t = QStringLiteral(
        "Figures of one run (`./scripts/bench %1`, %2) on %3, %4 cores, %5, Qt %6, %7:\n")
                    .arg(a.durchgaenge, a.datum.left(10), a.prozessor, a.kerne, a.system, a.qt,
                        a.uebersetzer);
    const char *plattformen[][2] = { { "xcb", "X11 (Xvfb)" },
        { "wayland", "Wayland (weston, headless)" }, { "offscreen", "Qt's offscreen platform" } };
    // A file whose platform is not in the list above appears in no table.
    for (const auto &[plattform, titel] : plattformen) {
        // The benchmark's build first, then the program as shipped, alone and with the bus.
        struct Spalte
        {
            QString titel;
            const Ergebnisdatei *datei;
        };
        std::vector<Spalte> spalten;
        // The loops fix the column order whatever the order of `dateien`. Columns keep pointers
        // into that vector, which stays unchanged throughout.
        for (const bool messbau : { true, false })
            for (const bool bus : { false, true })
                for (const Ergebnisdatei &d : dateien)
                    if (d.angaben.plattform == QLatin1String(plattform)
                        && d.angaben.messbau == messbau && d.angaben.zugangsbus == bus)
                        spalten.push_back({ wort(messbau ? Bau.ja : Bau.nein)
                                + (bus ? QStringLiteral(", accessibility bus") : QString()),
                            &d });
        if (spalten.empty())
            continue;
        t += QStringLiteral("\n%1:\n\n| measurement | figure |").arg(wort(titel));
        for (const Spalte &s : spalten)
            t += ' ' + s.titel + " |";
        t += QStringLiteral("\n|---|---|") + QStringLiteral("---|").repeated(spalten.size());
        t += '\n';
        // A column's figures that can be true, by measurement and figure.
        std::vector<std::map<std::pair<QString, QString>, const Wert *>> moegliche(spalten.size());
        for (size_t j = 0; j < spalten.size(); ++j)
            for (const Wert &w : spalten[j].datei->werte) {
                const QString grund = unmoeglich(w);
                if (grund.isEmpty())
                    moegliche[j][{ w.messung, w.groesse }] = &w;
                else
                    ausgelassen << wort(titel) + ", " + spalten[j].titel + ": " + w.messung + ", "
                            + grund;
            }
        for (const QString &m : messungen) {
            // The rows are the union over all columns: the first column's figures in its file's
            // order, then those that only later columns have. A figure gets a row if at least one
            // column has a possible value for it.
            std::vector<QString> zeilen;
            for (size_t j = 0; j < spalten.size(); ++j)
                for (const Wert &w : spalten[j].datei->werte)
                    if (w.messung == m && moegliche[j].count({ m, w.groesse })
                        && std::find(zeilen.begin(), zeilen.end(), w.groesse) == zeilen.end())
                        zeilen.push_back(w.groesse);
            for (const QString &groesse : zeilen) {
                // An unescaped bar in the name would end the table cell.
                t += "| " + m + " | " + QString(groesse).replace('|', QLatin1String("\\|")) + " |";
                for (size_t j = 0; j < spalten.size(); ++j) {
                    // A column without this figure, or with an impossible value for it, gets an
                    // empty cell, so the columns stay aligned.
                    const auto w = moegliche[j].find({ m, groesse });
                    t += ' ';
                    if (w != moegliche[j].end())
                        t += zahl(w->second->wert)
                            + (w->second->einheit.isEmpty() ? QString() : ' ' + w->second->einheit);
                    t += " |";
                }
                t += '\n';
            }
        }
    }
    return t;
}

} // namespace bench

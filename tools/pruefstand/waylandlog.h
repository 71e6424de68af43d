#pragma once

// One line of the Wayland client library's debug log (WAYLAND_DEBUG=client), as libwayland
// writes it: up to 1.22 "[1234567.890]  -> wl_surface@20.commit()", a stamp in milliseconds of
// the monotonic clock; from 1.23 on with the event queue's name and '#' before the object id,
// "[1234567.890] {Default Queue}  -> wl_surface#20.commit()", and on 1.26 with the time of
// day, "[21:57:17.328575] {Default Queue} wl_callback#3.done(0)", which starts again at 0 at
// midnight. Read by the Wayland tests and the benchmark's frame count and start-up time.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pruefstand {

struct WaylandZeile
{
    bool gelesen = false; // a request or an event of an object
    double ms = 0; // the stamp in milliseconds; a time of day since its midnight
    bool tageszeit = false; // the stamp is a time of day (libwayland 1.26)
    bool vomClient = false; // "->": a request the client sent, else an event to it
    QString schnittstelle; // "wl_surface"
    unsigned id = 0;
    QString nachricht; // "commit"
    QString argumente; // "0, 0, 700, 15"

    bool ist(const char *s, const char *n) const
    {
        return gelesen && schnittstelle == QLatin1String(s) && nachricht == QLatin1String(n);
    }
    // The arguments as whole numbers ("0, 0, 700, 15"); what is no number is 0.
    QList<int> zahlen() const
    {
        QList<int> z;
        for (const QString &a : argumente.split(QLatin1Char(','), Qt::SkipEmptyParts))
            z << a.trimmed().toInt();
        return z;
    }
};

inline WaylandZeile waylandZeile(const QString &zeile)
{
    static const QRegularExpression form(
        QStringLiteral("^\\[\\s*([0-9:.]+)\\]\\s*(?:\\{[^}]*\\}\\s*)?(->\\s*)?(\\w+)[@#](\\d+)\\.("
                       "\\w+)\\((.*)\\)\\s*$"));
    WaylandZeile w;
    const QRegularExpressionMatch m = form.match(zeile);
    if (!m.hasMatch())
        return w;
    w.gelesen = true;
    const QStringList teile = m.captured(1).split(QLatin1Char(':'));
    w.tageszeit = teile.size() == 3;
    if (w.tageszeit)
        w.ms = ((teile[0].toDouble() * 60 + teile[1].toDouble()) * 60 + teile[2].toDouble()) * 1000;
    else
        w.ms = teile[0].toDouble();
    w.vomClient = !m.captured(2).isEmpty();
    w.schnittstelle = m.captured(3);
    w.id = m.captured(4).toUInt();
    w.nachricht = m.captured(5);
    w.argumente = m.captured(6);
    return w;
}

// Every line of a log, read, their stamps on a clock that only moves forward: a time of day
// more than half a day before the line above is of the next day (past midnight), and counts on
// from the first day's midnight.
inline QList<WaylandZeile> waylandLog(const QString &log)
{
    constexpr double TagMs = 24 * 60 * 60 * 1000.0;
    QList<WaylandZeile> zeilen;
    double tage = 0, vorige = 0;
    for (const QString &z : log.split(QLatin1Char('\n'))) {
        WaylandZeile w = waylandZeile(z);
        if (!w.gelesen)
            continue;
        if (w.tageszeit) {
            if (w.ms < vorige - TagMs / 2)
                tage += TagMs;
            vorige = w.ms;
            w.ms += tage;
        }
        zeilen << w;
    }
    return zeilen;
}

} // namespace pruefstand

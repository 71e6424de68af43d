#pragma once

// An accessible object on the AT-SPI bus as D-Bus carries it, "(so)": the bus name of its
// application and its path. The accessibility layer sends it with a changed name; the
// screen-reader test reads the tree in it.
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>

namespace oszi {

struct AtspiObjekt
{
    QString dienst;
    QDBusObjectPath pfad;
};

inline QDBusArgument &operator<<(QDBusArgument &a, const AtspiObjekt &o)
{
    a.beginStructure();
    a << o.dienst << o.pfad;
    a.endStructure();
    return a;
}

inline const QDBusArgument &operator>>(const QDBusArgument &a, AtspiObjekt &o)
{
    a.beginStructure();
    a >> o.dienst >> o.pfad;
    a.endStructure();
    return a;
}

} // namespace oszi

Q_DECLARE_METATYPE(oszi::AtspiObjekt)

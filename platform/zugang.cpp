/*
 * Supplies Qt with accessible interfaces for the form, screen and marker widgets through one
 * factory, installed once per process.
 */
#include "zugang.h"

#include "bildschirm.h"
#include "formular.h"
#include "marke.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace oszi {

namespace {

QAccessibleInterface *zugangFuer(const QString &klasse, QObject *objekt)
{
    // Qt can ask about any QObject, so the static_cast below depends on this check.
    if (!objekt || !objekt->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(objekt);
    if (klasse == QLatin1String(Formular::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Window);
    if (klasse == QLatin1String(Bildschirm::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (klasse == QLatin1String(Marke::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Indicator);
    // Null makes Qt try its other factories, then the base class's name.
    return nullptr;
}

} // namespace

void zugangEinrichten()
{
    static const bool eingerichtet = [] {
        QAccessible::installFactory(zugangFuer);
        return true;
    }();
    Q_UNUSED(eingerichtet);
}

} // namespace oszi

#include "zugang.h"

#include "atspiobjekt.h"
#include "bildschirm.h"
#include "formular.h"
#include "marke.h"
#include "qtverhalten.h"
#include "regler.h"
#include "runden.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace oszi {

namespace {

Formular *formularVon(const QWidget *w)
{
    return w ? qobject_cast<Formular *>(w->window()) : nullptr;
}

// A widget's children as the accessible tree shows them; the options read in a frame are the
// frame's.
QList<QWidget *> unterknoten(const QWidget *w, const Formular *f)
{
    QList<QWidget *> k;
    for (QObject *o : w->children()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (c && !c->isWindow() && !(f && f->gruppeVon(c)))
            k.append(c);
    }
    return k;
}

// A widget whose accessible children are `liste()`: its own child widgets and, for a frame, the
// options read in it.
class MitUnterknoten : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(liste().size()); }
    QAccessibleInterface *child(int i) const override
    {
        const QList<QWidget *> k = liste();
        return i >= 0 && i < k.size() ? QAccessible::queryAccessibleInterface(k[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *c) const override
    {
        return c ? int(liste().indexOf(qobject_cast<QWidget *>(c->object()))) : -1;
    }

protected:
    virtual QList<QWidget *> liste() const { return unterknoten(widget(), formularVon(widget())); }
};

// A frame with the options read in it: a list of its options, to a screen reader. As a
// grouping, which Qt's bridge gives AT-SPI as a panel, Orca 48 spoke the frame's name on
// entering it and again as the options' group before each option, on every arrow key: it
// leaves the group out between options only for members of one group, a relation Qt's
// accessibility cannot express. A list it names once, on entering.
class Gruppe final : public MitUnterknoten
{
public:
    explicit Gruppe(QGroupBox *g)
        : MitUnterknoten(g, QAccessible::List)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QGroupBox *>(widget())->title();
        return MitUnterknoten::text(t);
    }

protected:
    QList<QWidget *> liste() const override
    {
        QList<QWidget *> k = MitUnterknoten::liste();
        if (const Formular *f = formularVon(widget()))
            k += f->mitglieder(widget());
        return k;
    }
};

// An option of a form: what Qt's own interface for it says, with the frame it is read in, if
// any, as parent.
class OptionInGruppe final : public QAccessibleWidget
{
public:
    explicit OptionInGruppe(QRadioButton *o)
        : QAccessibleWidget(o, QAccessible::RadioButton)
    {
    }

    QAccessibleInterface *parent() const override
    {
        const Formular *f = formularVon(widget());
        if (QWidget *g = f ? f->gruppeVon(widget()) : nullptr)
            return QAccessible::queryAccessibleInterface(g);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return option()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = option()->isChecked();
        s.pressed = option()->isDown();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList n = QAccessibleWidget::actionNames();
        if (option()->isEnabled())
            n.prepend(toggleAction());
        return n;
    }
    void doAction(const QString &name) override
    {
        if (name == toggleAction() || name == pressAction())
            option()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QRadioButton *option() const { return static_cast<QRadioButton *>(widget()); }
};

// A marker: a label that reads the coordinate it shows after its name ("x-Koordinate 250"). It
// has no value for a screen reader to set, and so offers no action: Qt's bridge gives every
// object with a value the actions Increase and Decrease.
class MarkenZugang final : public QAccessibleWidget
{
public:
    explicit MarkenZugang(Marke *m)
        : QAccessibleWidget(m, QAccessible::StaticText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface)
            return nullptr;
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return marke()->accessibleName() + QLatin1Char(' ')
                + QString::number(marke()->koordinate());
        if (t == QAccessible::Value)
            return QString::number(marke()->koordinate());
        return QAccessibleWidget::text(t);
    }

private:
    Marke *marke() const { return static_cast<Marke *>(widget()); }
};

// A slider of the form: its value and range, and a value written by a screen reader rounded
// half to even and taken as the user's move (Regler::eingeben); nothing for one that is no
// number. Asked for while the slider is being built, before its Regler exists: the interface looks
// for it each time it is asked.
class ReglerZugang final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ReglerZugang(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Slider)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(currentValue().toInt());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return regler() ? regler()->daumenWert() : 0; }
    void setCurrentValue(const QVariant &wert) override
    {
        Regler *r = regler();
        bool zahl = false;
        const double w = wert.toDouble(&zahl);
        if (!r || !zahl || std::isnan(w))
            return;
        r->eingeben(runden(std::clamp(w, double(r->min()), double(r->max()))));
    }
    QVariant maximumValue() const override { return regler() ? regler()->max() : 0; }
    QVariant minimumValue() const override { return regler() ? regler()->min() : 0; }
    QVariant minimumStepSize() const override { return regler() ? regler()->pfeilSchritt() : 1; }

private:
    Regler *regler() const { return Regler::von(widget()); }
};

QAccessibleInterface *zugangFuer(const QString &klasse, QObject *objekt)
{
    if (!objekt || !objekt->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(objekt);
    if (klasse == QLatin1String(Formular::staticMetaObject.className()))
        return new MitUnterknoten(w, QAccessible::Window);
    if (klasse == QLatin1String(Bildschirm::staticMetaObject.className()))
        return new QAccessibleWidget(w, QAccessible::Graphic);
    if (klasse == QLatin1String(Marke::staticMetaObject.className()))
        return new MarkenZugang(static_cast<Marke *>(w));
    if (klasse == QLatin1String("QSlider") && formularVon(w))
        return new ReglerZugang(w);
    if (klasse == QLatin1String("QGroupBox") && formularVon(w))
        return new Gruppe(static_cast<QGroupBox *>(w));
    // Asked for while the option is being built, before it knows its frame: the interface
    // looks for the frame each time it is asked.
    if (klasse == QLatin1String("QRadioButton") && formularVon(w))
        return new OptionInGruppe(static_cast<QRadioButton *>(w));
    return nullptr;
}

// The AT-SPI event "object:property-change:<eigenschaft>" with the new text as its content.
void aenderungAnsagen(QWidget &w, const char *eigenschaft, QAccessible::Text was)
{
    if (!QAccessible::isActive() || atspiSagtDenText())
        return;
    QDBusConnection bus(atspiVerbindung());
    if (!bus.isConnected())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&w);
    if (!iface)
        return;
    const QString pfad = atspiPfad(QAccessible::uniqueId(iface));
    QDBusMessage signal = QDBusMessage::createSignal(
        pfad, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    const AtspiObjekt anwendung { bus.baseService(), QDBusObjectPath(atspiAnwendungspfad()) };
    const QString text = iface->text(was);
    signal << QString::fromLatin1(eigenschaft) << 0 << 0 << QVariant::fromValue(QDBusVariant(text))
           << QVariant::fromValue(anwendung);
    bus.send(signal);
}

} // namespace

void zugangEinrichten()
{
    static const bool eingerichtet = [] {
        qDBusRegisterMetaType<AtspiObjekt>();
        QAccessible::installFactory(zugangFuer);
        return true;
    }();
    Q_UNUSED(eingerichtet);
}

Ansager::Ansager(Formular &formular)
    : m_formular(formular)
{
    m_formular.beobachten(this);
}

Ansager::~Ansager()
{
    m_formular.beobachten(nullptr);
}

void Ansager::nameGeaendert(QWidget &steuerelement)
{
    aenderungAnsagen(steuerelement, "accessible-name", QAccessible::Name);
}

void Ansager::beschreibungGeaendert(QWidget &steuerelement)
{
    aenderungAnsagen(steuerelement, "accessible-description", QAccessible::Description);
}

void Ansager::koordinateAnsagen(Marke &m)
{
    if (m_angesagt.value(&m, -1) == m.koordinate())
        return;
    m_angesagt.insert(&m, m.koordinate());
    if (atspiSagtDenText()) {
        // The name is the interface's own: Qt announces it once told that it changed.
        QAccessibleEvent e(&m, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
    } else {
        nameGeaendert(m);
    }
}

} // namespace oszi

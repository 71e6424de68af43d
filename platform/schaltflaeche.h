#pragma once

#include <QPushButton>

namespace oszi {

// The command button. A key held down on it is one click, however long it is held and however
// the window system repeats it, and whatever happens meanwhile: Space clicks once on its
// release, Return and Enter once on their press. A repeated press of a key that is already
// down, and a repeat's release, do nothing. A mouse click while Space is held is a click of its
// own. The focus may leave and come back during a hold: on its return the button asks the
// window system which keys are down (tasteGedrueckt, fenstersystem.h), keeps a hold that went
// on, forgets one that ended elsewhere, and takes a key that went down elsewhere as not its own
// (no click when it comes up); where the window system cannot say, it forgets every hold.
//
// This is one half of "a held key is one click". The other is on X11, where the run time asks
// the server for repeats as presses only (tastenwiederholungOhneLoslassen, fenstersystem.h), so
// that a repeat never arrives as a release; those presses carry no repeat flag, and this
// record of held keys drops them.
class Schaltflaeche : public QPushButton
{
    Q_OBJECT

public:
    explicit Schaltflaeche(const QString &text, QWidget *parent = nullptr);

    // Writes the caption: shown at once, and told to a screen reader at once, so that a user
    // who cannot see it hears the button's new meaning as it changes.
    void beschriften(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    unsigned m_unten = 0; // the click keys held down whose press was this button's, one bit each
    unsigned m_fremd = 0; // those held down that went down elsewhere
};

} // namespace oszi

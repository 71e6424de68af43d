#pragma once

#include <QPushButton>

#include <memory>

namespace oszi {

class Fensterwaechter;

// The command button. A key press belongs to the button it went down on while the button had
// the focus (Qt's, or the window system's own where it gives the keys to the window under the
// pointer: X11 with the input focus at PointerRoot, no window manager), and is one click
// however long it is held and however the window system repeats it: Space clicks once on its
// release, Return and Enter once on their press. A repeated press of a key that is already down,
// and a repeat's release, do nothing. The focus leaving ends the press, as on any push button, so
// that its release clicks nothing. A key that went down elsewhere (another window or control, or
// while the window was unmapped) never clicks: on taking the focus the button asks the window
// system which keys are down (Fenstersystem::tastenGedrueckt), and a press reaching it without the
// focus is not its own. A mouse click is always one click.
//
// This is one half of "a held key is one click". The other is on X11, where the run time asks
// the server for repeats as presses only (Fenstersystem::tastenwiederholungOhneLoslassen), so
// that a repeat never arrives as a release; those presses carry no repeat flag, and this
// record of held keys drops them.
class Schaltflaeche : public QPushButton
{
    Q_OBJECT

public:
    explicit Schaltflaeche(const QString &text, QWidget *parent = nullptr);
    ~Schaltflaeche() override;

    // Writes the caption: shown at once, and told to a screen reader at once (the form passes
    // beschriftet() on to the accessibility layer), so that a user who cannot see it hears the
    // button's new meaning as it changes.
    void beschriften(const QString &text);

signals:
    void beschriftet();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fremdeTastenMerken(); // the keys down now went down elsewhere
    void druckBeenden(); // the keys held are no longer this button's
    void zeigerfokus(bool da);

    unsigned m_unten = 0; // the click keys held down whose press was this button's, one bit each
    unsigned m_fremd = 0; // those held down that went down elsewhere
    // The window has the window system's keyboard focus without being Qt's active window.
    bool m_zeigerfokus = false;
    std::unique_ptr<Fensterwaechter> m_zeigerfokusWaechter;
};

} // namespace oszi

#pragma once

#include <QPushButton>

namespace oszi {

// The command button. A key held down on it is one click, however long it is held and however
// the window system repeats it: Space clicks once on its release, Return and Enter once on
// their press. A repeated press of a key that is already down, and a repeat's release, do
// nothing.
class Schaltflaeche : public QPushButton
{
    Q_OBJECT

public:
    explicit Schaltflaeche(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    unsigned m_unten = 0; // the click keys now held down, one bit each
};

} // namespace oszi

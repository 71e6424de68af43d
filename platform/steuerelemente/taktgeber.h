#pragma once

namespace oszi {

// Something whose change reaches the screen at the display's pace rather than at once.
class Nachziehbar
{
public:
    virtual void nachziehen() = 0; // bring the widget up to date with what was set
protected:
    ~Nachziehbar() = default;
};

// Where a control registers such a change (vormerken): the form's frame pacer (Anzeigetakt)
// hands it on once per display frame. Registering is cheap, allocates nothing and is
// idempotent until the next frame.
class Taktgeber
{
public:
    virtual void vormerken(Nachziehbar *n) = 0;

protected:
    ~Taktgeber() = default;
};

} // namespace oszi

#pragma once
// The three events the main dialog raises for its page. The control that
// hosts the dialog implements this and fires them as its own events;
// each call is synchronous, so the page's handler may call back into the
// control (and so into the dialog) before the call returns.

class MainDialogEvents {
public:
    // The user wants to play: the page is to supply the views' events and
    // call Play again.
    virtual void FireSearchEvent() = 0;
    // A view needs its following event; the dialog's NextEventView says which.
    virtual void FireNextEventInfo() = 0;
    // Playback has stopped.
    virtual void FirePlayerStoped() = 0;

protected:
    ~MainDialogEvents() = default;
};

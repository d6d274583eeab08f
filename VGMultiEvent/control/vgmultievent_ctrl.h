#pragma once
// CVGMultiEventCtrl: the event player control. Its window is a "STATIC"
// window whose only child is the main dialog; every dispatch method hands
// its work to that dialog, and the dialog's three events become the
// control's own. The control itself holds only the Cookie property.

#include "main_dialog.h"

#include "player/control_shell.h"

class CVGMultiEventCtrl : public CControlShell, public MainDialogEvents {
public:
    // Makes the main dialog (no window yet).
    CVGMultiEventCtrl();
    // Deletes the main dialog.
    ~CVGMultiEventCtrl() override;

    // Dispatch members (see the type library; Cookie is the shell's).
    void SetCurrentEventInfo(unsigned long viewIdx, BSTR cameraName, BSTR ip, unsigned long port, BSTR cookie,
                             unsigned long eventID, BSTR eventName, unsigned long startFrame, unsigned long startTime,
                             unsigned long endTime, unsigned long frameCount, unsigned long timeStamp,
                             unsigned long mediaType, short hasAudio);
    void SetNextEventInfo(unsigned long viewIdx, BSTR cameraName, BSTR ip, unsigned long port, BSTR cookie,
                          unsigned long eventID, BSTR eventName, unsigned long startFrame, unsigned long startTime,
                          unsigned long endTime, unsigned long frameCount, unsigned long timeStamp,
                          unsigned long mediaType, short hasAudio);
    // The shared time in whole seconds; 0 while it is unset.
    unsigned long GetProgressTime();
    // The view NextEventInfo was last fired for, -1 before any.
    long GetViewIdx();
    void Play();
    void Stop();
    void SetBtnHintStr(unsigned long iBtnIdx, const wchar_t* strHint);
    // The rate exponent in force.
    long GetRate();
    // Hands the page's exponent to the dialog as it is; the dialog keeps it
    // within the rates its views play.
    void SetRate(long iRate);

    // The dialog's events, fired to the page.
    void FireSearchEvent() override;
    void FireNextEventInfo() override;
    void FirePlayerStoped() override;

protected:
    const DispatchMapEntry* GetDispatchMap(UINT* count) const override;
    // "ViewWidth", "ViewHeight" and "Version", with the dialog's fields.
    void DoPropExchange(CPropExchange* exchange) override;

    // Creates the main dialog's window as the control window's child.
    afx_msg int OnCreate(LPCREATESTRUCT create);
    DECLARE_MESSAGE_MAP()

private:
    // One event record of the page to the dialog, unless the record is
    // refused (see IsAcceptableEventInfo).
    void PassEventInfo(BOOL bCurrent, unsigned long viewIdx, BSTR cameraName, BSTR ip, unsigned long port, BSTR cookie,
                       unsigned long eventID, BSTR eventName, unsigned long startFrame, unsigned long startTime,
                       unsigned long endTime, unsigned long frameCount, unsigned long timeStamp,
                       unsigned long mediaType, short hasAudio);
    // Sends a message to the dialog's window; nothing happens while it has none.
    void SendToDialog(UINT message, WPARAM wParam, LPARAM lParam);

    CMainDialog* m_pMainDialog = nullptr;
};

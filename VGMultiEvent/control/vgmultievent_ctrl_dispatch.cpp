// The control's dispatch members: each hands its work to the main dialog.

#include "vgmultievent_ctrl.h"

#include "event_info_check.h"

#include "player/log_thread.h"

namespace {

// A 64-bit shared time read as the page sees it: its low 32 bits, in seconds.
unsigned long SecondsOf(ULONGLONG milliseconds) {
    // The cast to unsigned int keeps only the low 32 bits before the division: 0x100001388 ms
    // (4294972296) becomes 5000, which gives 5 seconds.
    return static_cast<unsigned long>(static_cast<unsigned int>(milliseconds) / 1000u);
}

}  // namespace

const DispatchMapEntry* CVGMultiEventCtrl::GetDispatchMap(UINT* count) const {
    // These DISPIDs are the ones callers use; the request tests call 2 for SetCurrentEventInfo, 6
    // for Play and 7 for Stop.
    static const DispatchMapEntry entries[] = {
        DispStringProperty<&CVGMultiEventCtrl::m_Cookie, &CVGMultiEventCtrl::OnCookieChanged>(1),
        DispMethod<&CVGMultiEventCtrl::SetCurrentEventInfo>(2),
        DispMethod<&CVGMultiEventCtrl::SetNextEventInfo>(3),
        DispMethod<&CVGMultiEventCtrl::GetProgressTime>(4),
        DispMethod<&CVGMultiEventCtrl::GetViewIdx>(5),
        DispMethod<&CVGMultiEventCtrl::Play>(6),
        DispMethod<&CVGMultiEventCtrl::Stop>(7),
        DispMethod<&CVGMultiEventCtrl::SetBtnHintStr>(8),
        DispMethod<&CVGMultiEventCtrl::GetRate>(9),
        DispMethod<&CVGMultiEventCtrl::SetRate>(10),
    };
    *count = sizeof(entries) / sizeof(entries[0]);
    // The array is static, so the pointer it returns stays valid for the whole program.
    return entries;
}

void CVGMultiEventCtrl::SetCurrentEventInfo(unsigned long viewIdx, BSTR cameraName, BSTR ip, unsigned long port,
                                            BSTR cookie, unsigned long eventID, BSTR eventName,
                                            unsigned long startFrame, unsigned long startTime, unsigned long endTime,
                                            unsigned long frameCount, unsigned long timeStamp, unsigned long mediaType,
                                            short hasAudio) {
    // TRUE marks the record as the current event and FALSE, from SetNextEventInfo, as the next
    // one; both pass the same checks.
    PassEventInfo(TRUE, viewIdx, cameraName, ip, port, cookie, eventID, eventName, startFrame, startTime, endTime,
                  frameCount, timeStamp, mediaType, hasAudio);
}

void CVGMultiEventCtrl::SetNextEventInfo(unsigned long viewIdx, BSTR cameraName, BSTR ip, unsigned long port,
                                         BSTR cookie, unsigned long eventID, BSTR eventName, unsigned long startFrame,
                                         unsigned long startTime, unsigned long endTime, unsigned long frameCount,
                                         unsigned long timeStamp, unsigned long mediaType, short hasAudio) {
    PassEventInfo(FALSE, viewIdx, cameraName, ip, port, cookie, eventID, eventName, startFrame, startTime, endTime,
                  frameCount, timeStamp, mediaType, hasAudio);
}

void CVGMultiEventCtrl::PassEventInfo(BOOL bCurrent, unsigned long viewIdx, BSTR cameraName, BSTR ip,
                                      unsigned long port, BSTR cookie, unsigned long eventID, BSTR eventName,
                                      unsigned long startFrame, unsigned long startTime, unsigned long endTime,
                                      unsigned long frameCount, unsigned long timeStamp, unsigned long mediaType,
                                      short hasAudio) {
    // With no dialog, a record is dropped without being logged.
    if (!m_pMainDialog)
        return;
    // The check runs before the dialog sees the record, so a refused one starts no connection. The
    // request tests expect port 0, ports above 65535, an address with a path or credentials, an
    // empty address, and CR, LF or NUL in a text to be refused.
    if (!IsAcceptableEventInfo(cameraName, ip, port, cookie, eventID, eventName)) {
        // The record's texts are not logged: one of them is the user's cookie.
        DebugLog(L"[CVGMultiEventCtrl] Refused event %u for view %u: bad port, address or text.",
                 static_cast<unsigned int>(eventID), static_cast<unsigned int>(viewIdx));
        return;
    }
    // A null BSTR is passed on as an empty string, so the dialog never gets a null text.
    m_pMainDialog->SetEventInfo(bCurrent, viewIdx, cameraName ? cameraName : L"", ip ? ip : L"", port,
                                cookie ? cookie : L"", eventID, eventName ? eventName : L"", startFrame, startTime,
                                endTime, frameCount, timeStamp, mediaType, hasAudio);
}

unsigned long CVGMultiEventCtrl::GetProgressTime() {
    // While the time is unset, this returns 0 and never the seconds of the kNoTime value.
    if (!m_pMainDialog || m_pMainDialog->GlobalTime() == kNoTime)
        return 0;
    return SecondsOf(m_pMainDialog->GlobalTime());
}

long CVGMultiEventCtrl::GetViewIdx() {
    // With no dialog this returns 0.
    return m_pMainDialog ? m_pMainDialog->NextEventView() : 0;
}

void CVGMultiEventCtrl::Play() {
    // Play and Stop go through the dialog's own WM_COMMAND handling, as a command with the
    // button's ID.
    SendToDialog(WM_COMMAND, IDC_PLAY, 0);
}

void CVGMultiEventCtrl::Stop() {
    SendToDialog(WM_COMMAND, IDC_STOP, 0);
}

void CVGMultiEventCtrl::SetBtnHintStr(unsigned long iBtnIdx, const wchar_t* strHint) {
    // The index is cast and passed on without a range check, so the dialog decides what an index
    // out of range does.
    if (m_pMainDialog)
        m_pMainDialog->SetButtonHint(static_cast<int>(iBtnIdx), CString(strHint));
}

long CVGMultiEventCtrl::GetRate() {
    return m_pMainDialog ? m_pMainDialog->RateExponent() : 0;
}

void CVGMultiEventCtrl::SetRate(long iRate) {
    // The exponent travels in WPARAM, and a negative value is carried there as its bit pattern.
    SendToDialog(WM_SET_RATE_EXPONENT, static_cast<WPARAM>(iRate), 0);
}

void CVGMultiEventCtrl::SendToDialog(UINT message, WPARAM wParam, LPARAM lParam) {
    // GetSafeHwnd is null until the dialog's window exists, and then the message reaches no
    // window.
    if (m_pMainDialog)
        ::SendMessageW(m_pMainDialog->GetSafeHwnd(), message, wParam, lParam);
}

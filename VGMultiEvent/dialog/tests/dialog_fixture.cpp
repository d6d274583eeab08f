/*
 * Implements the shared test harness. EventRecorder appends each fired event's name and then calls
 * onEvent, so a handler already sees its own event counted. RecordingPlayer keeps a simple play
 * state and records pauses, snapshots, volumes, rates and pans. RecordingPlayers makes a new
 * recording player for both player kinds. DialogFixture adds its markers to the scratch settings
 * before creating the dialog in the single host window, and its helpers drive the dialog the way
 * the page does.
 */
#include "dialog_fixture.h"

#include <algorithm>

int EventRecorder::Count(const std::string& name) const {
    return static_cast<int>(std::count(fired.begin(), fired.end(), name));
}

void EventRecorder::Record(const std::string& name) {
    fired.push_back(name);
    if (onEvent)
        onEvent(name);
}

BOOL RecordingPlayer::Init(HWND owner, RECT, const wchar_t*, CEventInfo*) {
    m_hOwner = owner;
    return 1;
}

BOOL RecordingPlayer::Play() {
    m_nState = kPlaying;
    return 1;
}

BOOL RecordingPlayer::Pause() {
    ++pauses;
    // Pause toggles between paused and playing and counts every call.
    m_nState = m_nState == kPaused ? kPlaying : kPaused;
    return 1;
}

BOOL RecordingPlayer::Snapshot() {
    ++snapshots;
    return 0;  // the user cancelled the save dialog
}

BOOL RecordingPlayer::SetVolume(int volume) {
    lastVolume = volume;
    return 1;
}

BOOL RecordingPlayer::SetRate(int rate) {
    rates.push_back(rate);
    // The rate is recorded, then the base class handles it as usual.
    return CMediaPlayer::SetRate(rate);
}

BOOL RecordingPlayer::Pan(int dx, int dy) {
    pans.push_back(POINT{dx, dy});
    return 1;
}

CMediaPlayer* RecordingPlayers::MakeMjpegPlayer() {
    return new RecordingPlayer;
}

CMediaPlayer* RecordingPlayers::MakeMpeg4Player() {
    return new RecordingPlayer;
}

CWnd& HostWindow() {
    static CWnd host;
    // Created on first use and shared by every later fixture.
    if (!host.m_hWnd) {
        host.CreateEx(0, L"main dialog tests", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                      CRect(0, 0, 1000, 700), nullptr, 0);
    }
    return host;
}

DialogFixture::DialogFixture(int viewWidth, int viewHeight, std::initializer_list<const wchar_t*> markers,
                             PlayerFactory* players) {
    for (const wchar_t* marker : markers)
        settings.addMarker(marker);
    // With no factory given, the fixture's own recording players are used.
    dialog_ = std::make_unique<CMainDialog>(&events, players ? players : &players_);
    dialog_->SetViewSize(viewWidth, viewHeight);
    dialog_->Create(IDD_MAIN_DIALOG, &HostWindow());
}

bool DialogFixture::WaitForRates() {
    return PumpUntil(
        [&] {
            // Polls all four views until none has a rate pending, for at most 10000 ms.
            for (int i = 0; i < 4; ++i) {
                const CEventView* view = dialog_->View(i);
                if (view && view->SettingRate())
                    return false;
            }
            return true;
        },
        10000);
}

DialogFixture::~DialogFixture() {
    // The dialog is destroyed while the recorder, settings and players it was given still exist.
    dialog_.reset();
}

RecordingPlayer* DialogFixture::player(int index) {
    return static_cast<RecordingPlayer*>(view(index).m_pMjpegPlayer);
}

void DialogFixture::GiveEvent(int viewIndex, unsigned int startSeconds, int hasAudio, unsigned int eventID) {
    // Each event lasts 60 seconds from its start and has 300 frames.
    dialog_->SetEventInfo(TRUE, static_cast<unsigned int>(viewIndex), L"camera", L"127.0.0.1", 80, L"secret", eventID,
                          L"event", 0, startSeconds, startSeconds + 60, 300, 1, 0, hasAudio);
}

void DialogFixture::PlayEvents(std::initializer_list<unsigned int> startSeconds) {
    // The first Play fires SearchEvent; the events arrive; the second Play starts them.
    Command(IDC_PLAY);
    int index = 0;
    for (unsigned int start : startSeconds)
        GiveEvent(index++, start);
    Command(IDC_PLAY);
}

std::wstring DialogFixture::TimeDisplayText() {
    // The time display is the sixth child made (after four frames and the panel).
    HWND child = GetWindow(*dialog_, GW_CHILD);
    // Skips the four frames and the panel, which are made before the time display.
    for (int i = 0; i < 5 && child; ++i)
        child = GetWindow(child, GW_HWNDNEXT);
    auto* display = static_cast<CxStatic*>(CWnd::FromHandlePermanent(child));
    return display ? std::wstring(display->GetText()) : L"<none>";
}

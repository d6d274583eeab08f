#pragma once
// What the main dialog's tests share: a recorder of the dialog's events,
// scripted players that the views play with, one host window for every
// test (taking a top-level window down costs Wine seconds without a window
// manager), and a dialog made in it from a scratch settings folder.

#include "event_view.h"
#include "main_dialog.h"
#include "player_factory.h"

#include "mfc/wnd.h"
#include "message_pump.h"
#include "process_threads.h"
#include "scratch_settings.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The events as the page would see them, in order; a handler may act
// inside an event, as a page's script does.
class EventRecorder : public MainDialogEvents {
public:
    std::vector<std::string> fired;
    std::function<void(const std::string&)> onEvent;

    void FireSearchEvent() override { Record("SearchEvent"); }
    void FireNextEventInfo() override { Record("NextEventInfo"); }
    void FirePlayerStoped() override { Record("PlayerStoped"); }

    int Count(const std::string& name) const;

private:
    void Record(const std::string& name);
};

// A player that plays whatever it is given until told it has ended, and
// records what the dialog and the view ask of it.
class RecordingPlayer : public CMediaPlayer {
public:
    BOOL Init(HWND owner, RECT, const wchar_t*, CEventInfo*) override;
    BOOL Close() override { return 1; }
    BOOL Play() override;
    BOOL Pause() override;
    BOOL StepBackward() override { return 1; }
    BOOL StepForward() override { return 1; }
    BOOL Seek(unsigned int) override { return 1; }
    BOOL Snapshot() override;
    BOOL IsPlaying() override { return m_nState == kPlaying || m_nState == kPaused; }
    int GetPosition(int kind) override { return kind == 1 ? frame.load() : 0; }
    BOOL SetRect(int, int, int, int) override { return 1; }
    BOOL Show(BOOL) override { return 1; }
    BOOL SetVolume(int volume) override;
    BOOL SetRate(int rate) override;
    BOOL SetMute(BOOL) override { return 1; }
    BOOL SetSource(CEventInfo*) override { return 1; }
    BOOL Pan(int dx, int dy) override;

    std::atomic<int> frame{0};
    std::atomic<int> pauses{0};
    std::atomic<int> snapshots{0};
    std::atomic<int> lastVolume{-1};
    std::vector<int> rates;  // every SetRate (on the view's rate thread: read once it is done)
    std::vector<POINT> pans;
};

class RecordingPlayers : public PlayerFactory {
public:
    CMediaPlayer* MakeMjpegPlayer() override;
    CMediaPlayer* MakeMpeg4Player() override;
};

// The one host window of the test program.
CWnd& HostWindow();

// A dialog in the host window, with scripted players and its own settings.
class DialogFixture {
public:
    // players null: recording players in every place.
    explicit DialogFixture(int viewWidth = 320, int viewHeight = 240,
                           std::initializer_list<const wchar_t*> markers = {}, PlayerFactory* players = nullptr);
    ~DialogFixture();

    CMainDialog& dialog() { return *dialog_; }
    CEventView& view(int index) { return *dialog_->View(index); }
    // The player a view plays its current event with (type 0).
    RecordingPlayer* player(int index);
    EventRecorder events;
    ScratchSettings settings;

    // A current event for a view, starting at startSeconds.
    void GiveEvent(int viewIndex, unsigned int startSeconds, int hasAudio = 0, unsigned int eventID = 7);
    // Play as the page does: Play (SearchEvent), the events, Play again.
    void PlayEvents(std::initializer_list<unsigned int> startSeconds);
    // The view's tick, run now; a ready view at its start starts playing.
    void Tick(int viewIndex) { view(viewIndex).OnThreadTimer(); }
    void Command(UINT id) { dialog_->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Until no view has a rate under way or waiting; false after 10 s.
    bool WaitForRates();
    CWnd* Child(UINT id) { return dialog_->GetDlgItem(static_cast<int>(id)); }
    bool Visible(UINT id) { return ::IsWindowVisible(Child(id)->m_hWnd) != FALSE; }
    bool Enabled(UINT id) { return ::IsWindowEnabled(Child(id)->m_hWnd) != FALSE; }
    std::wstring TimeDisplayText();

private:
    RecordingPlayers players_;
    std::unique_ptr<CMainDialog> dialog_;
};

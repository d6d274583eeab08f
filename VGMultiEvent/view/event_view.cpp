#include "event_view.h"

#include "answering_wait.h"

#include "mfc/wnd.h"
#include "mjpeg/mjpeg_player.h"
#include "player/log_thread.h"

#include <new>

namespace {

// Players are deleted before the records they may still read.
void DeleteRecord(CEventInfo*& event) {
    delete event;
    event = nullptr;
}

}  // namespace

CEventView::CEventView(int index, PlayerFactory* factory)
    : m_nIndex(index), m_hMutex(CreateMutexW(nullptr, FALSE, nullptr)),
      m_pFactory(factory ? factory : &StandardPlayerFactory()) {}

CEventView::~CEventView() {
    DestroyPlayers();
    if (m_hMutex)
        CloseHandle(m_hMutex);
}

void CEventView::LockView() {
    WaitAnsweringMessages(1, &m_hMutex);
}

bool CEventView::LockViewUnless(HANDLE abandon) {
    const HANDLE handles[2] = {m_hMutex, abandon};
    return WaitAnsweringMessages(2, handles) == 0;
}

void CEventView::UnlockView() {
    ReleaseMutex(m_hMutex);
}

void CEventView::EnableTick(BOOL enabled) {
    if (m_pCtrlThread)
        m_pCtrlThread->m_bEnabled = enabled ? 1 : 0;
}

BOOL CEventView::Init(CWnd* parent, int captionHeight, int left, int top, int right, int bottom) {
    m_hParent = parent ? parent->GetSafeHwnd() : nullptr;
    m_rect = {left, top, right, bottom};
    m_nCaptionHeight = captionHeight;
    DestroyPlayers();
    if (m_nCaptionHeight > 0)
        CreateLabels();
    m_pCtrlThread = new (std::nothrow) CEventCtrlThread(this);
    if (m_pCtrlThread)
        m_pCtrlThread->Start();
    return CreatePlayers();
}

void CEventView::AskPlayersToStop() {
    if (auto* mjpeg = dynamic_cast<CMjpegPlayer*>(m_pMjpegPlayer))
        mjpeg->AskToStop();
}

void CEventView::AskThreadsToStop() {
    m_rates.DropWaiting();
    if (m_pCtrlThread)
        m_pCtrlThread->AskToStop();
    AskPlayersToStop();
}

BOOL CEventView::DestroyPlayers() {
    // Every thread of the view ends side by side, not one after another.
    AskThreadsToStop();
    // A rate request borrows the active player; it ends within its time
    // limit.
    m_rates.End();
    // The tick goes first: it is the one reader of the records that the
    // view does not wait for otherwise.
    if (m_pCtrlThread) {
        delete m_pCtrlThread;
        m_pCtrlThread = nullptr;
    }
    LockView();
    CMediaPlayer* mjpeg = m_pMjpegPlayer;
    CMediaPlayer* mpeg4 = m_pMpeg4Player;
    m_pMjpegPlayer = nullptr;
    m_pMpeg4Player = nullptr;
    m_pActivePlayer = nullptr;
    UnlockView();
    delete mjpeg;
    delete mpeg4;
    LockView();
    DeleteRecord(m_pCurEvent);
    DeleteRecord(m_pNextEvent);
    UnlockView();
    return 1;
}

BOOL CEventView::CreatePlayers() {
    m_rates.End();
    LockView();
    m_pActivePlayer = nullptr;
    delete m_pMjpegPlayer;
    delete m_pMpeg4Player;
    m_pMjpegPlayer = m_pFactory->MakeMjpegPlayer();
    m_pMpeg4Player = m_pFactory->MakeMpeg4Player();
    if (!m_pMjpegPlayer || !m_pMpeg4Player) {
        delete m_pMjpegPlayer;
        delete m_pMpeg4Player;
        m_pMjpegPlayer = nullptr;
        m_pMpeg4Player = nullptr;
        UnlockView();
        return 0;
    }
    const RECT hidden = PictureArea();
    const RECT empty = {hidden.left, hidden.top, hidden.left, hidden.top};
    // Until its first event each player holds the placeholder record.
    m_pMjpegPlayer->Init(m_hParent, empty, L"", &m_placeholder);
    m_pMpeg4Player->Init(m_hParent, empty, L"", &m_placeholder);
    UnlockView();
    return 1;
}

CMediaPlayer* CEventView::SelectPlayer(int mediaType) {
    if (mediaType != 0 && mediaType != 1)
        return nullptr;
    LockView();
    CMediaPlayer* shown = mediaType == 0 ? m_pMjpegPlayer : m_pMpeg4Player;
    CMediaPlayer* hidden = mediaType == 0 ? m_pMpeg4Player : m_pMjpegPlayer;
    const RECT area = PictureArea();
    if (shown)
        shown->SetRect(area.left, area.top, area.right, area.bottom);
    if (hidden)
        hidden->SetRect(area.left, area.top, area.left, area.top);
    UnlockView();
    return shown;
}

BOOL CEventView::ReleaseActivePlayer() {
    CMediaPlayer* player = m_pActivePlayer;
    if (!player)
        return 0;
    DebugLog(L"[CEventView%d] To Stop event.", m_nIndex);
    player->Stop();
    const RECT area = PictureArea();
    player->SetRect(area.left, area.top, area.left, area.top);
    ForgetRecords(player);
    m_pActivePlayer = nullptr;
    return 1;
}

void CEventView::ForgetRecords(CMediaPlayer* player) {
    // A player lets go of its old record (and waits for its own reader to
    // do so) when it is given another one.
    player->SetSource(&m_placeholder);
}

RECT CEventView::PictureArea() const {
    return {m_rect.left, m_rect.top + m_nCaptionHeight, m_rect.right, m_rect.bottom};
}

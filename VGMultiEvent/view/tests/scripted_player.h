/*
 * ScriptedFactory gives a view ScriptedPlayer objects that note each call as a "name.call" line in
 * a Journal, and Take lets a test read back the order in which the view drove them. A factory's
 * players write to its own journal unless sink points to another one. The tag goes before the
 * player's name, so lines from several factories in one journal can be told apart. Tests steer the
 * players through their public fields: m_bPlayResult and m_bRateResult decide what Play and
 * SetRate report, and m_nPosition is what GetPosition returns for kind 1.
 */
#pragma once
// Scripted players for views under test: each call is written to a journal
// shared by the players of one factory (so it outlives them), and the
// answers are set by the test.

#include "player/media_player.h"
#include "player_factory.h"

#include <mutex>
#include <string>
#include <vector>

class Journal {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.push_back(line);
    }
    // Hands back every line noted so far and leaves the journal empty, so each Take sees only the
    // calls made since the one before. The swap happens under the lock, so a line added by another
    // thread lands whole in this batch or in the next.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

class ScriptedPlayer : public CMediaPlayer {
public:
    ScriptedPlayer(const char* name, Journal* journal) : m_name(name), m_journal(journal) {}
    // Deleting a player is a journal line of its own, so a test can see when a view let go of it.
    ~ScriptedPlayer() override { Note("deleted"); }

    BOOL Init(HWND owner, RECT, const wchar_t*, CEventInfo* info) override {
        m_hOwner = owner;
        m_pSource = info;
        Note("Init");
        return 1;
    }
    BOOL Close() override { return 1; }
    BOOL Play() override {
        Note("Play");
        // With m_bPlayResult cleared, Play reports failure and the state stays as it was, which
        // lets a test make a view's start fail.
        if (m_bPlayResult)
            m_nState = kPlaying;
        return m_bPlayResult;
    }
    BOOL Stop() override {
        Note("Stop");
        m_nState = kStopped;
        return 1;
    }
    BOOL Pause() override {
        // Each call flips between paused and playing; from any other state it pauses.
        m_nState = m_nState == kPaused ? kPlaying : kPaused;
        return 1;
    }
    BOOL StepBackward() override { return 1; }
    BOOL StepForward() override { return 1; }
    BOOL Seek(unsigned int frame) override {
        Note("Seek " + std::to_string(frame));
        return 1;
    }
    BOOL Snapshot() override { return 1; }
    // Only kind 1 reports the scripted position; every other kind reads 0.
    int GetPosition(int kind) override { return kind == 1 ? m_nPosition : 0; }
    BOOL Draw() override {
        Note("Draw");
        return 1;
    }
    BOOL SetRect(int left, int top, int right, int bottom) override {
        m_rect = {left, top, right, bottom};
        // A rectangle with no width is noted as hidden, so a test can tell hiding a player from
        // moving it.
        Note(right > left ? "SetRect shown" : "SetRect hidden");
        return 1;
    }
    BOOL Show(BOOL) override { return 1; }
    BOOL SetVolume(int volume) override {
        Note("SetVolume " + std::to_string(volume));
        return 1;
    }
    BOOL SetRate(int rate) override {
        Note("SetRate " + std::to_string(rate));
        // A refused rate returns 0 and leaves m_nRate as it was.
        if (m_bRateResult)
            m_nRate = rate;
        return m_bRateResult;
    }
    BOOL SetMute(BOOL mute) override {
        Note(mute ? "SetMute 1" : "SetMute 0");
        return 1;
    }
    BOOL SetZoom(int level) override {
        Note("SetZoom " + std::to_string(level));
        return 1;
    }
    BOOL Pan(int dx, int dy) override {
        Note("Pan " + std::to_string(dx) + " " + std::to_string(dy));
        return 1;
    }
    BOOL SetSource(CEventInfo* info) override {
        m_pSource = info;
        // A null source and a source whose event id is 0 are both noted as "SetSource none".
        Note(info && info->eventID ? "SetSource " + std::to_string(info->eventID) : "SetSource none");
        return 1;
    }

    CEventInfo* m_pSource = nullptr;
    RECT m_rect = {0, 0, 0, 0};
    BOOL m_bPlayResult = 1;
    BOOL m_bRateResult = 1;
    int m_nPosition = 0;

private:
    void Note(const std::string& what) { m_journal->Add(m_name + "." + what); }

    std::string m_name;
    Journal* m_journal;
};

class ScriptedFactory : public PlayerFactory {
public:
    CMediaPlayer* MakeMjpegPlayer() override {
        // With m_bRefuse set, no motion-JPEG player is made and mjpeg keeps the player made
        // before, so a test can make player creation fail.
        if (m_bRefuse)
            return nullptr;
        // The name is copied into the player's own string before the temporary built from tag goes
        // away.
        mjpeg = new ScriptedPlayer((tag + "mjpeg").c_str(), sink ? sink : &journal);
        return mjpeg;
    }
    CMediaPlayer* MakeMpeg4Player() override {
        mpeg4 = new ScriptedPlayer((tag + "mpeg4").c_str(), sink ? sink : &journal);
        return mpeg4;
    }

    // Written to only while sink is null.
    Journal journal;
    // Where the players write instead, with this before their names, when
    // several factories share one journal.
    Journal* sink = nullptr;
    std::string tag;
    // The latest players made; the view owns them.
    ScriptedPlayer* mjpeg = nullptr;
    ScriptedPlayer* mpeg4 = nullptr;
    bool m_bRefuse = false;
};

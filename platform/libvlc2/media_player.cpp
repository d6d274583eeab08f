// The media player's exports: each checks its handle, then hands the work
// to the player's Playback.
#include "call_record.h"
#include "handles.h"

#include <windows.h>

#include <cstdio>

namespace {

// Formats the window handle with %p for the call log.
std::string Pointer(const void* pointer) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

// Begins the call on a media player: false (with the record set) when the
// call was scripted to fail or there is no player.
bool BeginPlayerCall(libvlc_exception_t* exception, const char* function, libvlc_media_player_t* player,
                     const std::string& arguments = "") {
    // Without extra arguments the log line carries only the handle's name; otherwise the arguments
    // follow it after ", ", as in "player#2, 1500".
    if (!BeginCall(exception, function, NameOf(player) + (arguments.empty() ? "" : ", " + arguments)))
        return false;
    if (!player) {
        Raise(exception, kBadArgument, "no media player");
        return false;
    }
    return true;
}

}  // namespace

std::string libvlc_media_player_t::Name() const {
    return HandleName("player", number);
}

extern "C" {

// The player references the media, and the media references the instance, so the raw instance
// pointer captured by the log function stays valid for the player's whole life.
libvlc_media_player_t* libvlc_media_player_new_from_media(libvlc_media_t* media, libvlc_exception_t* exception) {
    if (!BeginCall(exception, "libvlc_media_player_new_from_media", NameOf(media)))
        return nullptr;
    if (!media) {
        Raise(exception, kBadArgument, "no media");
        return nullptr;
    }
    auto* player = new libvlc_media_player_t;
    player->number = NextHandleNumber("player");
    player->media = media;
    media->AddReference();
    libvlc_instance_t* instance = media->instance;
    const std::string name = player->Name();
    player->playback = std::make_unique<Playback>(
        media->address, [instance, name](const std::string& line) { instance->Log(name + ": " + line); });
    return player;
}

void libvlc_media_player_release(libvlc_media_player_t* player) {
    LogCall("libvlc_media_player_release", NameOf(player));
    if (!player)
        return;
    // The playback goes first: its destructor joins the fetching thread, so no log line reaches
    // the instance after the media, and possibly the instance, are released below.
    player->playback.reset();
    player->media->Release();
    delete player;
}

void libvlc_media_player_set_drawable(libvlc_media_player_t* player, void* window, libvlc_exception_t* exception) {
    if (!BeginPlayerCall(exception, "libvlc_media_player_set_drawable", player, Pointer(window)))
        return;
    // A null window is accepted and stops painting; any other value must be a live window.
    if (window && !IsWindow(static_cast<HWND>(window)))
        return Raise(exception, kBadArgument, "not a window");
    player->playback->SetWindow(static_cast<HWND>(window));
}

void libvlc_media_player_play(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (BeginPlayerCall(exception, "libvlc_media_player_play", player))
        player->playback->Play();
}

void libvlc_media_player_pause(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (BeginPlayerCall(exception, "libvlc_media_player_pause", player))
        player->playback->Pause();
}

void libvlc_media_player_stop(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (BeginPlayerCall(exception, "libvlc_media_player_stop", player))
        player->playback->Stop();
}

libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (!BeginPlayerCall(exception, "libvlc_media_player_get_state", player))
        return libvlc_NothingSpecial;
    return player->playback->State();
}

libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    // Time and length answer -1 when the call fails, while state, width and height answer 0.
    if (!BeginPlayerCall(exception, "libvlc_media_player_get_time", player))
        return -1;
    return player->playback->Time();
}

void libvlc_media_player_set_time(libvlc_media_player_t* player, libvlc_time_t time, libvlc_exception_t* exception) {
    if (BeginPlayerCall(exception, "libvlc_media_player_set_time", player, std::to_string(time)))
        player->playback->SetTime(time);
}

libvlc_time_t libvlc_media_player_get_length(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (!BeginPlayerCall(exception, "libvlc_media_player_get_length", player))
        return -1;
    return player->playback->Length();
}

void libvlc_media_player_set_rate(libvlc_media_player_t* player, float rate, libvlc_exception_t* exception) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(rate));
    if (!BeginPlayerCall(exception, "libvlc_media_player_set_rate", player, text))
        return;
    // The test is written negated so that a NaN rate is also rejected; both bounds are inclusive.
    if (!(rate >= 1.0f / 64 && rate <= 64.0f))
        return Raise(exception, kBadArgument, "rate out of range");
    player->playback->SetRate(rate);
}

void libvlc_media_player_set_render_rect(libvlc_media_player_t* player, int left, int top, int right, int bottom,
                                         libvlc_exception_t* exception) {
    const std::string rect = std::to_string(left) + ", " + std::to_string(top) + ", " + std::to_string(right) + ", " +
                             std::to_string(bottom);
    // The rectangle is not checked here; Picture::Paint clamps it to the picture and treats an
    // empty one as the whole picture.
    if (BeginPlayerCall(exception, "libvlc_media_player_set_render_rect", player, rect))
        player->playback->SetSourceRect(RECT{left, top, right, bottom});
}

void libvlc_video_take_snapshot(libvlc_media_player_t* player, const char* path, unsigned int width,
                                unsigned int height, libvlc_exception_t* exception) {
    // The arguments are formatted before BeginPlayerCall so that failing calls still log them,
    // with "null" for a missing path.
    const std::string arguments =
        std::string(path ? path : "null") + ", " + std::to_string(width) + ", " + std::to_string(height);
    if (!BeginPlayerCall(exception, "libvlc_video_take_snapshot", player, arguments))
        return;
    if (!path || width != 0 || height != 0)
        return Raise(exception, kBadArgument, "a path and the picture's own size are needed");
    std::string jpeg;
    // The JPEG bytes are copied out under the playback's lock, so the file is written without
    // holding it and a new picture may replace the shown one meanwhile.
    if (!player->playback->ShownPicture(jpeg))
        return Raise(exception, kNoPicture, "no picture shown yet");
    // A path that does not fit in MAX_PATH * 4 wide characters also fails the conversion and is
    // reported as not UTF-8.
    wchar_t widePath[MAX_PATH * 4];
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, MAX_PATH * 4))
        return Raise(exception, kBadArgument, "the path is not UTF-8");
    // CREATE_ALWAYS replaces an existing file, and share mode 0 keeps other openers out while it
    // is written.
    HANDLE file = CreateFileW(widePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Raise(exception, kBadArgument, "cannot create the file");
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, jpeg.data(), static_cast<DWORD>(jpeg.size()), &written, nullptr);
    CloseHandle(file);
    // A short or failed write deletes the partly written file, so a failure leaves no file behind.
    if (!wrote || written != jpeg.size()) {
        DeleteFileW(widePath);
        Raise(exception, kBadArgument, "cannot write the file");
    }
}

int libvlc_video_get_width(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (!BeginPlayerCall(exception, "libvlc_video_get_width", player))
        return 0;
    return player->playback->Width();
}

int libvlc_video_get_height(libvlc_media_player_t* player, libvlc_exception_t* exception) {
    if (!BeginPlayerCall(exception, "libvlc_video_get_height", player))
        return 0;
    return player->playback->Height();
}

}  // extern "C"

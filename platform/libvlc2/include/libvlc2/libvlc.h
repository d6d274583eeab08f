#pragma once
// The interface of libvlc2.dll, our own small player with the old libvlc
// calling conventions: C linkage, cdecl, every fallible call taking an
// exception record that it clears on success and sets on failure, so one
// early failure never sticks to later calls.
//
// What the player plays: an HTTP address that answers with an event stream
// (libvlc2/event_stream_format.h). It fetches the stream on its own thread,
// decodes each picture and paints it into the drawable window, paced by the
// stream's frame rate times the rate. Sound is not played; volume and mute
// are only stored.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(LIBVLC2_BUILDING_DLL)
#define LIBVLC2_API __declspec(dllexport)
#else
#define LIBVLC2_API __declspec(dllimport)
#endif

typedef struct libvlc_exception_t {
    int raised;           // nonzero after a failed call
    int code;             // why; 0 when not raised
    const char* message;  // a fixed text of the library; null when not raised
} libvlc_exception_t;

typedef struct libvlc_instance_t libvlc_instance_t;
typedef struct libvlc_media_t libvlc_media_t;
typedef struct libvlc_media_player_t libvlc_media_player_t;

typedef int64_t libvlc_time_t;  // milliseconds

typedef enum libvlc_state_t {
    libvlc_NothingSpecial = 0,  // not played yet
    libvlc_Opening = 1,         // connecting and reading the stream's header
    libvlc_Buffering = 2,       // never reported by this library
    libvlc_Playing = 3,
    libvlc_Paused = 4,
    libvlc_Stopped = 5,
    libvlc_Forward = 6,   // never reported by this library
    libvlc_Backward = 7,  // never reported by this library
    libvlc_Ended = 8,     // the stream's end record was reached
    libvlc_Error = 9      // no connection, an HTTP error or bad data
} libvlc_state_t;

LIBVLC2_API void libvlc_exception_init(libvlc_exception_t* exception);
LIBVLC2_API int libvlc_exception_raised(const libvlc_exception_t* exception);

// argv[0] names the program; the other entries are options, each of which
// must be one the library knows. The strings are copied.
LIBVLC2_API libvlc_instance_t* libvlc_new(int argc, const char* const* argv, libvlc_exception_t* exception);
LIBVLC2_API void libvlc_release(libvlc_instance_t* instance);

// The address "" is accepted, so that a media player can exist before its
// address is known; playing it ends in libvlc_Error.
LIBVLC2_API libvlc_media_t* libvlc_media_new(libvlc_instance_t* instance, const char* mrl,
                                             libvlc_exception_t* exception);
LIBVLC2_API void libvlc_media_release(libvlc_media_t* media);

// The media player holds its own reference to the media and the instance,
// and its release stops it first when it still plays.
LIBVLC2_API libvlc_media_player_t* libvlc_media_player_new_from_media(libvlc_media_t* media,
                                                                      libvlc_exception_t* exception);
LIBVLC2_API void libvlc_media_player_release(libvlc_media_player_t* player);
LIBVLC2_API void libvlc_media_player_set_drawable(libvlc_media_player_t* player, void* window,
                                                  libvlc_exception_t* exception);

LIBVLC2_API void libvlc_media_player_play(libvlc_media_player_t* player, libvlc_exception_t* exception);
// Toggles between libvlc_Playing and libvlc_Paused; in other states nothing.
LIBVLC2_API void libvlc_media_player_pause(libvlc_media_player_t* player, libvlc_exception_t* exception);
LIBVLC2_API void libvlc_media_player_stop(libvlc_media_player_t* player, libvlc_exception_t* exception);
LIBVLC2_API libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t* player, libvlc_exception_t* exception);

// Position and length in milliseconds; the length comes from the stream's
// header (0 until it is read). A new position is clamped to the length.
LIBVLC2_API libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t* player, libvlc_exception_t* exception);
LIBVLC2_API void libvlc_media_player_set_time(libvlc_media_player_t* player, libvlc_time_t time,
                                              libvlc_exception_t* exception);
LIBVLC2_API libvlc_time_t libvlc_media_player_get_length(libvlc_media_player_t* player, libvlc_exception_t* exception);
// Speed factor, 1 normal; from 1/64 to 64.
LIBVLC2_API void libvlc_media_player_set_rate(libvlc_media_player_t* player, float rate, libvlc_exception_t* exception);
// Shows only this rectangle of the picture, in picture pixels, scaled to the
// window; an empty rectangle shows the whole picture.
LIBVLC2_API void libvlc_media_player_set_render_rect(libvlc_media_player_t* player, int left, int top, int right,
                                                     int bottom, libvlc_exception_t* exception);

// Writes the shown picture as a JPEG file at its own size (width and height
// must be 0); the path is UTF-8. Fails while no picture has been shown.
LIBVLC2_API void libvlc_video_take_snapshot(libvlc_media_player_t* player, const char* path, unsigned int width,
                                            unsigned int height, libvlc_exception_t* exception);
// The picture's size; 0 until the first picture has been decoded.
LIBVLC2_API int libvlc_video_get_width(libvlc_media_player_t* player, libvlc_exception_t* exception);
LIBVLC2_API int libvlc_video_get_height(libvlc_media_player_t* player, libvlc_exception_t* exception);

// Volume 0 to 200, stored per instance.
LIBVLC2_API void libvlc_audio_set_volume(libvlc_instance_t* instance, int volume, libvlc_exception_t* exception);
LIBVLC2_API int libvlc_audio_get_mute(libvlc_instance_t* instance, libvlc_exception_t* exception);
LIBVLC2_API void libvlc_audio_set_mute(libvlc_instance_t* instance, int mute, libvlc_exception_t* exception);

#ifdef __cplusplus
}
#endif

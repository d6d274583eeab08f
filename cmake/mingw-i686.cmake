# Cross build for 32-bit Windows with mingw-w64 (posix thread model): the
# width of the browser that loads the in-process controls.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Floating point in SSE registers, each result rounded to its own type as in
# the x86_64 build. The x87 unit's wider intermediate results would make the
# steps computed in single precision (the MPEG-4 seek's position, the rate
# handed to libvlc) come out differently at the two widths. Every processor
# that runs a supported browser has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

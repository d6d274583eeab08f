# Cross build for 32-bit Windows with mingw-w64 (posix thread model): the
# width of the browser that loads the in-process controls.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

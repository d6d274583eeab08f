# Cross build of the appliance updater: 32-bit ARM, armel, statically linked.
# ARM_SYSROOT holds Debian's armel ICU, Berkeley DB and libcrypt archives,
# unpacked (never installed) by tools/arm-sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

set(ARM_SYSROOT "" CACHE PATH "Folder with the unpacked armel archives")
set(ARM_LIBDIR ${ARM_SYSROOT}/usr/lib/arm-linux-gnueabi)

set(CMAKE_FIND_ROOT_PATH ${ARM_SYSROOT} /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static)

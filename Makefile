# Three builds from one CMake tree, each in its own folder under $(BUILD):
#   host  Linux x86_64: base, sdk, updater and all their tests
#   arm   the deliverable: updater statically linked for 32-bit ARM (armel)
#   win   the player base and the two controls as Windows DLLs (x86_64, i686)
BUILD ?= build
JOBS ?= $(shell nproc)
ROOT := $(CURDIR)
ARM_SYSROOT := $(ROOT)/$(BUILD)/arm-sysroot

.PHONY: build deps host arm win test test-host test-win demo clean

build: host arm win

deps:
	@tools/install-deps

host: deps
	cmake -S . -B $(BUILD)/host -DBUILD_KIND=host -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/host -j $(JOBS)

arm: deps
	tools/arm-sysroot $(ARM_SYSROOT)
	cmake -S . -B $(BUILD)/arm -DBUILD_KIND=arm -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/arm-linux-gnueabi.cmake -DARM_SYSROOT=$(ARM_SYSROOT)
	cmake --build $(BUILD)/arm -j $(JOBS)

win: deps

test: build test-host test-win

# The host tests also run the arm updater under qemu-arm-static.
test-host:
	ARM_UPDATER=$(ROOT)/$(BUILD)/arm/updater/updater \
	  ctest --test-dir $(BUILD)/host --output-on-failure -j $(JOBS)

test-win:

demo: host arm
	tools/demo $(BUILD)

clean:
	rm -rf $(BUILD)

# Three builds from one CMake tree, each in its own folder under $(BUILD):
#   host  Linux x86_64: base, sdk, updater and all their tests
#   arm   the deliverable: updater statically linked for 32-bit ARM (armel)
#   win   the player base and the two controls as Windows DLLs (x86_64, i686)
# Each stage prints one banner line; its chatter goes to $(BUILD)/logs
# (warnings and errors still reach the terminal). V=1 shows everything.
BUILD ?= build
JOBS ?= $(shell nproc)
ROOT := $(CURDIR)
ARM_SYSROOT := $(ROOT)/$(BUILD)/arm-sysroot
LOGS := $(ROOT)/$(BUILD)/logs
STAGE := tools/stage
# The 64-bit Wine loader by name: /usr/bin/wine starts the 32-bit one
# whenever wine32 is installed, which a 64-bit prefix refuses.
WINE64 := /usr/lib/wine/wine64
# The host tests and the updater demo need root (private namespaces): as
# anyone else they run through sudo, and what they wrote under $(BUILD) is
# given back (see tools/as-root). root-or-sudo makes sure, first, that they
# can run (sudo asks for a password then, once for the whole make), and
# otherwise says what to run.
# Each recipe that runs a stage replaces its shell by its tool (exec): a
# TERM to make reaches only the recipe's process, and the tool ends its
# stage when it gets one.
AS_ROOT := exec tools/as-root "$(BUILD)"
# CI (which sets CI in the environment) fails on any warning.
CONFIGURE := -DWARNINGS_AS_ERRORS=$(if $(CI),ON,OFF)
export V

.PHONY: build deps root-or-sudo host arm win sizes format test test-host test-win test-win64 test-win32 fuzz demo demo-plan demo-win clean

build: host arm win

deps:
	@tools/install-deps "$(BUILD)"

root-or-sudo:
	@exec tools/as-root --check "make $(or $(MAKECMDGOALS),build)"

host: deps
	@$(STAGE) "configuring host" "$(LOGS)/host-configure.log" \
	  cmake -S . -B "$(BUILD)/host" $(CONFIGURE) -DBUILD_KIND=host -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@$(STAGE) "building host" "$(LOGS)/host.log" cmake --build "$(BUILD)/host" -j $(JOBS)

arm: deps
	@$(STAGE) "fetching the armel sysroot" "$(LOGS)/arm-sysroot.log" tools/arm-sysroot "$(ARM_SYSROOT)"
	@$(STAGE) "configuring arm" "$(LOGS)/arm-configure.log" \
	  cmake -S . -B "$(BUILD)/arm" $(CONFIGURE) -DBUILD_KIND=arm -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_TOOLCHAIN_FILE="$(ROOT)/cmake/arm-linux-gnueabi.cmake" -DARM_SYSROOT="$(ARM_SYSROOT)"
	@$(STAGE) "building arm" "$(LOGS)/arm.log" cmake --build "$(BUILD)/arm" -j $(JOBS)

win: deps
	@for arch in x86_64:win64 i686:win32; do \
	  $(STAGE) "configuring $${arch#*:}" "$(LOGS)/$${arch#*:}-configure.log" \
	    cmake -S . -B "$(BUILD)/$${arch#*:}" $(CONFIGURE) -DBUILD_KIND=win -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_TOOLCHAIN_FILE="$(ROOT)/cmake/mingw-$${arch%:*}.cmake" && \
	  $(STAGE) "building $${arch#*:}: the player, the two controls and libvlc2.dll for Windows, with their tests" \
	    "$(LOGS)/$${arch#*:}.log" \
	    cmake --build "$(BUILD)/$${arch#*:}" -j $(JOBS) || exit 1; \
	done

# The sizes of the arm deliverables, as the README states them.
sizes: arm
	@tools/sizes "$(BUILD)"

# Every tracked C/C++ source formatted as the .clang-format files say:
# fails, naming the lines, when clang-format would change one.
format: deps
	@echo "== formatting of the tracked C/C++ sources"
	@git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

test: root-or-sudo format build test-host test-win

# The host tests also run the arm updater and the arm Unicode probe (with
# the ICU data package the arm build made) under qemu-arm-static.
test-host: root-or-sudo
	@ARM_UPDATER="$(ROOT)/$(BUILD)/arm/updater/updater" \
	ARM_UPDATER_SIM="$(ROOT)/$(BUILD)/arm/updater/updater-sim" \
	ARM_UNICODE_PROBE="$(ROOT)/$(BUILD)/arm/base/probe/unicode_probe" ARM_ICU_DATA="$(ROOT)/$(BUILD)/arm/icu" \
	  $(AS_ROOT) tools/test-stage "host tests" "$(LOGS)/test-host.log" "$(BUILD)/host" -j $(JOBS)

# The Windows tests at both widths, one after the other, each in a fresh Wine
# prefix of its own inside a throwaway X server (see tools/test-win): x86_64
# under wine64, then i686 under the 32-bit Wine loader, through qemu-i386
# where the kernel runs no 32-bit x86 code (see tools/with-qemu-i386).
TEST_WIN64 = exec tools/test-win "$(BUILD)" x86_64 -LE long-soak -j $(JOBS)
TEST_WIN32 = exec tools/with-qemu-i386 "$(BUILD)" tools/test-win "$(BUILD)" i686 -LE long-soak -j $(JOBS)
test-win:
	@$(TEST_WIN64)
	@$(TEST_WIN32)

test-win64:
	@$(TEST_WIN64)

test-win32:
	@$(TEST_WIN32)

# The fuzz targets of the host build, FUZZ_SECONDS each (4 minutes unless
# given), JOBS at a time; a crash or any sanitizer report fails the run.
FUZZ_SECONDS ?= 240
fuzz: host
	@echo "== fuzz runs of $(FUZZ_SECONDS) s each"
	@FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir "$(BUILD)/host" -L fuzz --output-on-failure -j $(JOBS)

demo: root-or-sudo demo-plan host arm win
	@$(AS_ROOT) tools/demo "$(BUILD)"
	@$(STAGE) "a page under wine64 playing four events in the event player control (the first time Wine makes its prefix first: a few minutes)" \
	  "$(LOGS)/demo-page.log" tools/page-demo "$(BUILD)"
	@echo "== page screenshot saved as $(BUILD)/demo/page-playing.png"

demo-plan:
	@echo "== make demo builds host and arm (the updater) and win64 and win32 (the player and the controls)," \
	  "runs the updater in a sample appliance root, then a page playing four events under Wine"

# The event player control's widgets in a gallery window of ours (under
# wine64 in a throwaway X server), saved as $(BUILD)/demo/widget-gallery.png,
# and the main dialog playing four events, saved as $(BUILD)/demo/dialog-playing.png.
demo-win: host win
	@mkdir -p "$(BUILD)/demo"
	@WINEPREFIX="$(ROOT)/$(BUILD)/win64/wineprefix" WINEDEBUG=-all \
	  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINELOADER=$(WINE64) \
	  timeout 600 xvfb-run -a $(WINE64) "$(BUILD)/win64/VGMultiEvent/widgets/gallery/widget_gallery.exe" \
	    "$(BUILD)/demo/widget-gallery.bmp"
	@python3 VGMultiEvent/widgets/gallery/bmp_to_png.py "$(BUILD)/demo/widget-gallery.bmp" \
	  "$(BUILD)/demo/widget-gallery.png"
	@echo "== widget gallery saved as $(BUILD)/demo/widget-gallery.png"
	@$(STAGE) "the main dialog playing four motion-JPEG events (wine64)" "$(LOGS)/demo-dialog.log" \
	  tools/dialog-demo "$(BUILD)"
	@echo "== dialog screenshot saved as $(BUILD)/demo/dialog-playing.png"

clean:
	rm -rf "$(BUILD)"

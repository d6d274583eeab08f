// Keeps Wine's server and desktop up for a whole test run.
//
// Wine starts its services (services.exe and the programs it runs) with
// the first program of a new server, and the desktop's owner
// (explorer.exe /desktop) with the first program that needs the desktop
// window. Each inherits that program's standard error, and lives for as
// long as the server or the desktop has users. Started by a test, they hold
// the test's output pipe open long after the test has ended, and ctest waits
// on that pipe until the test's timeout.
//
// Started before the tests, with its output away from ctest, this program
// makes the desktop's owner itself, says "desktop ready" on its standard
// output once the desktop window is there, and then stays a client of the
// server and a user of the desktop until the run's server is stopped, so no
// test ever starts either.
#include <windows.h>

#include <cstdio>

int main() {
    // Returns once the owner has made the desktop window (Wine waits for it).
    if (!GetDesktopWindow()) {
        std::fputs("desktop_keeper: no desktop window\n", stderr);
        return 1;
    }
    std::puts("desktop ready");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

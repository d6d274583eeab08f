/*
 * Puts a control in place the way a page host does, and takes it down again. AtlAttach loads
 * atl.dll once, runs AtlAxWinInit and keeps AtlAxAttachControl, or null if any step fails. Place
 * makes a child of the one shared host window and attaches the control there. Remove closes the
 * control through IOleObject before it releases the container and destroys that child. Each Place
 * is paired with one Remove on the same Placed, which Remove resets.
 */
#include "multievent_fixture.h"

namespace {

using AtlAxWinInitFn = BOOL(WINAPI*)();
using AtlAxAttachControlFn = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);

// Wine's ATL, loaded once; its AtlAxAttachControl.
AtlAxAttachControlFn AtlAttach() {
    // The lambda runs only on the first call, and a failure is kept as a null pointer, so later
    // calls never try to load the library again.
    static AtlAxAttachControlFn attach = [] {
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (!atl)
            return AtlAxAttachControlFn{};
        auto init = reinterpret_cast<AtlAxWinInitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
        // An export that is missing, or an AtlAxWinInit that fails, counts the same as having no
        // atl.dll.
        if (!init || !init())
            return AtlAxAttachControlFn{};
        return reinterpret_cast<AtlAxAttachControlFn>(
            reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxAttachControl")));
    }();
    return attach;
}

// One top-level window for the whole program: taking a top-level window
// down costs Wine seconds without a window manager. Off the screen: other
// test programs beside this one read theirs.
HWND HostWindow() {
    static HWND host = CreateWindowExW(0, L"STATIC", L"VGMultiEvent tests", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                       -3000, -3000, 900, 700, nullptr, nullptr, nullptr, nullptr);
    return host;
}

}  // namespace

Placed MultiEventFixture::Place(IDispatch* control) {
    Placed placed;
    AtlAxAttachControlFn attach = AtlAttach();
    // This is EXPECT and not ASSERT: the test fails but Place still returns an empty Placed, which
    // Remove can take.
    EXPECT_NE(attach, nullptr) << "Wine's atl.dll";
    if (!attach)
        return placed;
    placed.window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 880, 660,
                                    HostWindow(), nullptr, nullptr, nullptr);
    EXPECT_EQ(attach(control, placed.window, &placed.container), S_OK);
    // A short pump lets the container's activation messages run before the caller looks for the
    // control's or the dialog's window.
    PumpFor(50);
    return placed;
}

void MultiEventFixture::Remove(IDispatch* control, Placed& placed) {
    IOleObject* object = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
        // The control is closed and its site dropped while the container still holds it, and only
        // then is the container released.
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
    }
    if (placed.container)
        placed.container->Release();
    DestroyWindow(placed.window);
    // After the reset, a second Remove on the same Placed has no container to release again.
    placed = Placed{};
    PumpFor(20);
}

HWND MultiEventFixture::ControlWindow(IDispatch* control) {
    IOleWindow* window = nullptr;
    HWND hWnd = nullptr;
    // The result is null if the control has no IOleWindow or has no window yet.
    if (SUCCEEDED(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
        window->GetWindow(&hWnd);
        window->Release();
    }
    return hWnd;
}

// pagehost: a page-like host for our ActiveX controls, so that they are
// proved in containers we did not write. It embeds a control by ProgID in
// Wine's ATL control container (atl.dll, loaded at run time), gives it an
// object tag's parameters, runs a page's JScript with the control as "ctrl",
// pumps messages for a while, optionally saves screenshots and calls page
// functions at given times (as a page's timers would), and tears everything
// down.
//
//   pagehost --progid ProgID [--param Name=Value]... [--page script.js]
//            [--run-ms N] [--screenshot out.png] [--size WxH] [--deadline-ms N]
//            [--screenshot-at MS:out.png]... [--call-at MS:function]...
//            [--cycles N]
//
// Times of --screenshot-at and --call-at count from the end of the page's
// script; --run-ms is the whole time the page runs. With --cycles the page
// makes the control, runs and takes it down N times over, as a page that is
// left and opened again; the threads, handles and private memory of the
// process are printed after the first and after the last cycle.
//
// Exit status: 0 done, 1 bad command line, 2 the page's script failed,
// 3 the control could not be embedded, 4 the deadline passed.

#include "page_script.h"
#include "process_threads.h"
#include "process_usage.h"
#include "read_whole_file.h"
#include "screenshot.h"
#include "tag_parameters.h"

#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Something done at a time after the page's script ran: a screenshot into
// a file, or a call of a page function.
struct TimedAction {
    DWORD atMs = 0;
    bool screenshot = false;
    std::wstring target;  // the file or the function
};

struct Options {
    std::wstring progId;
    TagParameters parameters;
    bool hasParameters = false;
    std::wstring page;
    std::wstring screenshot;
    DWORD runMs = 500;
    DWORD deadlineMs = 60000;
    int width = 640;
    int height = 480;
    int cycles = 1;
    std::vector<TimedAction> actions;
};

using AtlAxWinInitFn = BOOL(WINAPI*)();
using AtlAxCreateControlExFn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**, IUnknown**, REFIID, IUnknown*);
using AtlAxAttachControlFn = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);

// "MS:TARGET" of --screenshot-at and --call-at.
bool ParseTimedAction(const std::wstring& value, bool screenshot, Options& options) {
    const size_t colon = value.find(L':');
    if (colon == 0 || colon == std::wstring::npos || colon + 1 == value.size())
        return false;
    options.actions.push_back(
        {static_cast<DWORD>(_wtoi(value.substr(0, colon).c_str())), screenshot, value.substr(colon + 1)});
    return true;
}

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::wstring option = argv[i];
        if (i + 1 >= argc)
            return false;
        std::wstring value = argv[++i];
        if (option == L"--progid") {
            options.progId = value;
        } else if (option == L"--param") {
            size_t equals = value.find(L'=');
            if (equals == std::wstring::npos)
                return false;
            options.parameters.Add(value.substr(0, equals), value.substr(equals + 1));
            options.hasParameters = true;
        } else if (option == L"--page") {
            options.page = value;
        } else if (option == L"--screenshot") {
            options.screenshot = value;
        } else if (option == L"--run-ms") {
            options.runMs = static_cast<DWORD>(_wtoi(value.c_str()));
        } else if (option == L"--deadline-ms") {
            options.deadlineMs = static_cast<DWORD>(_wtoi(value.c_str()));
        } else if (option == L"--screenshot-at" || option == L"--call-at") {
            if (!ParseTimedAction(value, option == L"--screenshot-at", options))
                return false;
        } else if (option == L"--cycles") {
            options.cycles = _wtoi(value.c_str());
            if (options.cycles < 1)
                return false;
        } else if (option == L"--size") {
            if (swscanf(value.c_str(), L"%dx%d", &options.width, &options.height) != 2)
                return false;
        } else {
            return false;
        }
    }
    return !options.progId.empty();
}

// The page's text, read as UTF-8.
bool ReadPage(const std::wstring& path, std::wstring& text) {
    std::optional<std::string> bytes = ReadWholeFile(std::filesystem::path(path));
    if (!bytes)
        return false;
    const std::string& utf8 = *bytes;
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    text.assign(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return true;
}

void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

void SaveScreenshot(HWND host, const std::wstring& path) {
    wprintf(SaveWindowPng(host, path) ? L"screenshot: %ls\n" : L"screenshot failed: %ls\n", path.c_str());
    fflush(stdout);
}

// Pumps messages for the page's run time and does the timed actions, in the
// order of their times, on the way.
void RunPage(PageScript& script, HWND host, const Options& options) {
    std::vector<TimedAction> actions = options.actions;
    std::stable_sort(actions.begin(), actions.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.atMs < b.atMs; });
    const DWORD start = GetTickCount();
    for (const TimedAction& action : actions) {
        const DWORD elapsed = GetTickCount() - start;
        if (action.atMs > elapsed)
            Pump(action.atMs - elapsed);
        if (action.screenshot) {
            SaveScreenshot(host, action.target);
        } else {
            wprintf(L"call: %ls\n", action.target.c_str());
            fflush(stdout);
            if (!script.CallFunction(action.target))
                wprintf(L"the page has no function %ls\n", action.target.c_str());
        }
    }
    const DWORD elapsed = GetTickCount() - start;
    if (options.runMs > elapsed)
        Pump(options.runMs - elapsed);
}

DWORD WINAPI Watchdog(void* deadline) {
    Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(deadline)));
    wprintf(L"deadline passed\n");
    fflush(stdout);
    ExitProcess(4);
}

constexpr const wchar_t* kWindowClass = L"PageHostWindow";

// The page's window; it outlives the controls the page makes.
HWND MakePageWindow(const Options& options) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    RECT frame{0, 0, options.width, options.height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, kWindowClass, L"pagehost", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
}

// The window of the page's object element, which the container takes over;
// it goes with the control.
HWND MakeObjectWindow(HWND page, const Options& options) {
    return CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, options.width,
                           options.height, page, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Embeds the control in the ATL container that takes over host. With
// parameters the control is made here, loaded from them as an object tag
// loads it, and then handed to the container; without, the container makes
// it from the ProgID itself.
HRESULT Embed(HMODULE atl, const Options& options, HWND host, IUnknown** container, IUnknown** control) {
    auto createControl =
        reinterpret_cast<AtlAxCreateControlExFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControlEx")));
    auto attachControl =
        reinterpret_cast<AtlAxAttachControlFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxAttachControl")));
    if (!createControl || !attachControl)
        return E_NOINTERFACE;
    if (!options.hasParameters)
        return createControl(options.progId.c_str(), host, nullptr, container, control, IID_NULL, nullptr);

    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(options.progId.c_str(), &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(control));
    if (FAILED(hr))
        return hr;
    IPersistPropertyBag* bag = nullptr;
    if (SUCCEEDED((*control)->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag)))) {
        hr = bag->Load(const_cast<TagParameters*>(&options.parameters), nullptr);
        bag->Release();
    }
    if (SUCCEEDED(hr))
        hr = attachControl(*control, host, container);
    return hr;
}

void SayControlWindow(IUnknown* control) {
    IOleWindow* window = nullptr;
    HWND hWnd = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
        window->GetWindow(&hWnd);
        window->Release();
    }
    if (!hWnd) {
        wprintf(L"control window: none\n");
        return;
    }
    wchar_t className[64] = {};
    RealGetWindowClassW(hWnd, className, 64);
    RECT rect{};
    GetClientRect(hWnd, &rect);
    wprintf(L"control window: %dx%d, class %ls, %ls\n", static_cast<int>(rect.right), static_cast<int>(rect.bottom),
            className, IsWindowVisible(hWnd) ? L"visible" : L"hidden");
}

// One life of the control on the page: made in the page's object window,
// the page's script run against it for the page's time, then taken down
// with its window and, when nothing else holds it, its module. The exit
// status of that life.
int RunControl(HMODULE atl, const Options& options, HWND page, const std::wstring& pageText) {
    HWND objectWindow = MakeObjectWindow(page, options);
    IUnknown* container = nullptr;
    IUnknown* control = nullptr;
    HRESULT hr = Embed(atl, options, objectWindow, &container, &control);
    if (FAILED(hr) || !control) {
        wprintf(L"cannot embed %ls: 0x%08lx\n", options.progId.c_str(), static_cast<unsigned long>(hr));
        return 3;
    }
    Pump(100);
    SayControlWindow(control);

    int status = 0;
    {
        PageScript script(control);
        if (!pageText.empty()) {
            hr = script.Run(pageText);
            if (FAILED(hr) && script.ErrorCount() == 0)
                wprintf(L"script engine failed: 0x%08lx\n", static_cast<unsigned long>(hr));
            if (FAILED(hr))
                status = 2;
        }
        RunPage(script, page, options);
        if (script.ErrorCount() > 0)
            status = 2;
        if (!options.screenshot.empty())
            SaveScreenshot(page, options.screenshot);
        script.Close();
    }

    IOleObject* object = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
    }
    control->Release();
    if (container)
        container->Release();
    DestroyWindow(objectWindow);
    Pump(50);
    CoFreeUnusedLibraries();
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        wprintf(L"usage: pagehost --progid ProgID [--param Name=Value]... [--page script.js] [--run-ms N]\n"
                L"                [--screenshot out.png] [--size WxH] [--deadline-ms N]\n"
                L"                [--screenshot-at MS:out.png]... [--call-at MS:function]... [--cycles N]\n");
        return 1;
    }
    CloseHandle(CreateThread(nullptr, 0, &Watchdog, reinterpret_cast<void*>(static_cast<UINT_PTR>(options.deadlineMs)),
                             0, nullptr));
    std::wstring pageText;
    if (!options.page.empty() && !ReadPage(options.page, pageText)) {
        wprintf(L"cannot read the page %ls\n", options.page.c_str());
        return 1;
    }

    OleInitialize(nullptr);
    int threadsBefore = ThreadCount();
    HMODULE atl = LoadLibraryW(L"atl.dll");
    auto winInit =
        atl ? reinterpret_cast<AtlAxWinInitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit"))) : nullptr;
    if (!winInit || !winInit()) {
        wprintf(L"ATL container not available\n");
        return 3;
    }
    HWND page = MakePageWindow(options);
    int status = 0;
    for (int cycle = 1; cycle <= options.cycles && status == 0; ++cycle) {
        status = RunControl(atl, options, page, pageText);
        if (options.cycles > 1 && (cycle == 1 || cycle == options.cycles)) {
            wprintf(L"cycle %d: threads %d, handles %lu, private bytes %llu\n", cycle, ThreadCount(),
                    static_cast<unsigned long>(HandleCount()), PrivateBytes());
            fflush(stdout);
        }
    }
    DestroyWindow(page);
    Pump(50);
    wprintf(L"threads: %d before, %d after\n", threadsBefore, ThreadCount());
    wprintf(L"done: %d\n", status);
    fflush(stdout);
    OleUninitialize();
    return status;
}

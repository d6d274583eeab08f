#include "mfc/wnd.h"

#include "wnd_routing.h"

#include <map>
#include <memory>

namespace {

// Wrappers for windows without an object of their own, one per handle and
// thread. They only hold the handle, so a reused handle is still wrapped
// right; wrappers of windows that are gone are dropped as the table grows.
thread_local std::map<HWND, std::unique_ptr<CWnd>> t_wrappers;
const size_t kWrappersBeforeSweep = 64;

void SweepWrappers() {
    for (auto it = t_wrappers.begin(); it != t_wrappers.end();)
        it = IsWindow(it->first) ? std::next(it) : t_wrappers.erase(it);
}

}  // namespace

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return CWndRouting::ObjectOf(hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    if (CWnd* wnd = CWndRouting::ObjectOf(hWnd))
        return wnd;
    auto found = t_wrappers.find(hWnd);
    if (found != t_wrappers.end())
        return found->second.get();
    if (t_wrappers.size() >= kWrappersBeforeSweep)
        SweepWrappers();
    auto wrapper = std::make_unique<CWnd>();
    wrapper->Attach(hWnd);
    return t_wrappers.emplace(hWnd, std::move(wrapper)).first->second.get();
}

#pragma once
// Per-thread, per-handle wrappers of GDI objects that no object of ours owns
// (what a context had selected before). They only hold the handle and never
// delete it; wrappers of handles that are gone are dropped as a table grows.

#include "mfc/gdiobject.h"

#include <map>
#include <memory>

template <class T> T* GdiWrapperOf(HGDIOBJ handle) {
    if (!handle)
        return nullptr;
    struct Forget {
        void operator()(T* wrapper) const {
            wrapper->Detach();
            delete wrapper;
        }
    };
    thread_local std::map<HGDIOBJ, std::unique_ptr<T, Forget>> wrappers;
    auto found = wrappers.find(handle);
    if (found != wrappers.end())
        return found->second.get();
    if (wrappers.size() >= 64) {
        for (auto it = wrappers.begin(); it != wrappers.end();)
            it = GetObjectType(it->first) ? std::next(it) : wrappers.erase(it);
    }
    std::unique_ptr<T, Forget> wrapper(new T);
    wrapper->Attach(handle);
    return wrappers.emplace(handle, std::move(wrapper)).first->second.get();
}

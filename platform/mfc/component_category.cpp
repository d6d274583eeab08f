/*
 * Registers component categories, and a class's membership in them, through the system's standard
 * category manager. Each public function runs a single call inside WithCategoryManager. That
 * helper creates the manager, runs the action and releases the manager. It returns either the
 * action's HRESULT or the creation failure.
 */
#include "mfc/oleregistry.h"

#include <comcat.h>

#include <cwchar>

namespace {

constexpr LCID kCategoryLocale = 0x409;

template <typename Action> HRESULT WithCategoryManager(Action action) {
    ICatRegister* categories = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                  reinterpret_cast<void**>(&categories));
    if (FAILED(hr))
        return hr;
    hr = action(categories);
    categories->Release();
    return hr;
}

}  // namespace

HRESULT RegisterCategory(REFGUID catid, const wchar_t* description) {
    return WithCategoryManager([&](ICatRegister* categories) {
        CATEGORYINFO info{};
        info.catid = catid;
        info.lcid = kCategoryLocale;
        // The limit is the array size minus one, so the last slot always holds the terminator,
        // even when wcsncpy truncates a long description and writes none.
        const size_t limit = sizeof(info.szDescription) / sizeof(info.szDescription[0]) - 1;
        wcsncpy(info.szDescription, description, limit);
        info.szDescription[limit] = L'\0';
        return categories->RegisterCategories(1, &info);
    });
}

HRESULT AddClassToCategory(REFCLSID clsid, REFGUID catid) {
    return WithCategoryManager([&](ICatRegister* categories) {
        CATID ids[1] = {catid};
        return categories->RegisterClassImplCategories(clsid, 1, ids);
    });
}

HRESULT RemoveClassFromCategory(REFCLSID clsid, REFGUID catid) {
    return WithCategoryManager([&](ICatRegister* categories) {
        CATID ids[1] = {catid};
        return categories->UnRegisterClassImplCategories(clsid, 1, ids);
    });
}

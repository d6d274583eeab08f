#include "mfc/module.h"

HINSTANCE AfxGetInstanceHandle() {
    // The address of this function lies in the module that linked the layer:
    // the control's DLL when a browser loads it, not the browser itself.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&AfxGetInstanceHandle), &module);
    return module;
}

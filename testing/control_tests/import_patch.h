/*
 * Redirects one function that a loaded module imports, for that module only, by rewriting its slot
 * in the module's import address table. The constructor walks the module's headers to its import
 * descriptors, picks the named DLL, and walks that DLL's name table in step with its slot table
 * until the function's name matches. It then saves the slot's address and writes the replacement,
 * and the destructor writes the saved address back. When nothing matches, nothing is written and
 * patched() is false.
 */
#pragma once
// Points one function a loaded module imports at a stand-in for as long as
// the patch lives, the way a test makes the system answer differently for
// that module alone (other modules and the test itself keep the real one).

#include <windows.h>

#include <cstring>

class ScopedImportPatch {
public:
    ScopedImportPatch(HMODULE module, const char* dll, const char* function, void* replacement) {
        auto* base = reinterpret_cast<BYTE*>(module);
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0)
            return;
        // The descriptor array ends with an entry whose Name is zero.
        for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
             ++entry) {
            // DLL names are compared without regard to case. An entry without a name table is
            // skipped, because its slots could not be matched to names.
            if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0 || !entry->OriginalFirstThunk)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            // Name thunks and slots are parallel arrays: the nth name describes the nth slot, and
            // the name table ends at a zero entry.
            for (; names->u1.AddressOfData; ++names, ++slots) {
                // Imports by ordinal carry no name, so they can never match.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                    // Only the first matching slot is patched; the search stops here.
                    slot_ = reinterpret_cast<void**>(&slots->u1.Function);
                    original_ = *slot_;
                    Write(replacement);
                    return;
                }
            }
        }
    }
    ~ScopedImportPatch() {
        if (slot_)
            Write(original_);
    }
    // Copying is deleted so that only one object restores a given slot.
    ScopedImportPatch(const ScopedImportPatch&) = delete;
    ScopedImportPatch& operator=(const ScopedImportPatch&) = delete;

    bool patched() const { return slot_ != nullptr; }

private:
    // Makes the slot's memory writable for the single pointer store, then puts back the protection
    // it had before.
    void Write(void* address) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
        *slot_ = address;
        VirtualProtect(slot_, sizeof(void*), protection, &protection);
    }

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

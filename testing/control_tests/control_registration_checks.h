#pragma once
// What Wine's regsvr32 leaves in the registry for one of our control
// modules, as an installer or a browser registers it, and what unregistering
// takes away again.

#include "control_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// Runs a program of the Wine prefix and answers its exit code (or -1).
inline int RunProgram(const std::wstring& commandLine, DWORD timeoutMs = 60000) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// Wine's regsvr32, silent; options such as L"/u " come before the module.
inline int RunRegsvr32(const std::wstring& module, const std::wstring& options) {
    return RunProgram(L"regsvr32.exe /s " + options + L"\"" + module + L"\"");
}

inline bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// A text value under HKEY_CLASSES_ROOT (name null: the default one), or
// "<missing>".
inline std::wstring RegistryText(const std::wstring& key, const wchar_t* name = nullptr) {
    wchar_t data[1024] = {};
    DWORD size = sizeof(data);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return data;
}

// The platform key under which a module of this width registers its type
// library: "win32" for i686 (the browser's width), "win64" for x86_64.
inline const std::wstring kTypeLibPlatform = sizeof(void*) == 8 ? L"win64" : L"win32";

// The two component categories of controls safe for scripting and for
// initialising from a page's parameters.
inline const std::wstring kSafeForScripting = L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline const std::wstring kSafeForInitializing = L"{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

// The categories' descriptions with their exact texts; other controls may
// use the categories too, so unregistering leaves them.
inline void ExpectCategoryTexts() {
    EXPECT_EQ(RegistryText(L"Component Categories\\" + kSafeForScripting, L"409"), L"Controls safely  scriptable!");
    EXPECT_EQ(RegistryText(L"Component Categories\\" + kSafeForInitializing, L"409"),
              L"Controls safely initializable from persistent data!");
}

// A control module as its registration names it. Its type names start with
// its name: "<name> Control", "<name> Property Page" and the type library's
// "<name> ActiveX Control module".
struct RegisteredControl {
    std::wstring module;  // its path as Windows sees it
    std::wstring name;
    std::wstring clsid;
    std::wstring progId;
    std::wstring pageClsid;
    std::wstring libid;

    std::wstring ControlKey() const { return L"CLSID\\" + clsid; }
    std::wstring PageKey() const { return L"CLSID\\" + pageClsid; }
    std::wstring TypeLibKey() const { return L"TypeLib\\" + libid; }
};

// One registry value a registered control leaves under HKEY_CLASSES_ROOT.
struct RegistryEntry {
    std::wstring key;
    const wchar_t* name;  // null: the key's default value
    std::wstring value;
};

inline std::vector<RegistryEntry> RegisteredEntries(const RegisteredControl& c) {
    const std::wstring control = c.ControlKey(), page = c.PageKey(), typeLib = c.TypeLibKey();
    return {
        {control, nullptr, c.name + L" Control"},
        {control + L"\\InprocServer32", nullptr, c.module},
        {control + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {control + L"\\ProgID", nullptr, c.progId},
        {control + L"\\Control", nullptr, L""},
        {control + L"\\ToolboxBitmap32", nullptr, c.module + L", 1"},
        {control + L"\\MiscStatus", nullptr, L"0"},
        {control + L"\\MiscStatus\\1", nullptr, L"131473"},
        {control + L"\\TypeLib", nullptr, c.libid},
        {control + L"\\Version", nullptr, L"1.0"},
        {c.progId, nullptr, c.name + L" Control"},
        {c.progId + L"\\CLSID", nullptr, c.clsid},
        {page, nullptr, c.name + L" Property Page"},
        {page + L"\\InprocServer32", nullptr, c.module},
        {page + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {typeLib + L"\\1.0", nullptr, c.name + L" ActiveX Control module"},
        {typeLib + L"\\1.0\\409\\" + kTypeLibPlatform, nullptr, c.module},
    };
}

// Every value of the control, its page and its type library is there, the
// control is in both categories, and their descriptions have their texts.
inline void ExpectRegistered(const RegisteredControl& c) {
    for (const RegistryEntry& entry : RegisteredEntries(c)) {
        SCOPED_TRACE(testing::Message() << entry.key.c_str());
        EXPECT_EQ(RegistryText(entry.key, entry.name), entry.value);
    }
    EXPECT_TRUE(KeyExists(c.ControlKey() + L"\\Implemented Categories\\" + kSafeForScripting));
    EXPECT_TRUE(KeyExists(c.ControlKey() + L"\\Implemented Categories\\" + kSafeForInitializing));
    ExpectCategoryTexts();
}

// regsvr32 writes every value, and a second run changes nothing.
inline void ExpectRegsvr32RegistersTwice(const RegisteredControl& c) {
    ASSERT_EQ(RunRegsvr32(c.module, L""), 0);
    ExpectRegistered(c);
    ASSERT_EQ(RunRegsvr32(c.module, L""), 0);
    ExpectRegistered(c);
}

// regsvr32 /u removes the classes, the ProgID and the type library but
// keeps the categories' texts.
inline void ExpectRegsvr32Unregisters(const RegisteredControl& c) {
    ASSERT_EQ(RunRegsvr32(c.module, L""), 0);
    ASSERT_EQ(RunRegsvr32(c.module, L"/u "), 0);
    for (const std::wstring& key : {c.ControlKey(), c.PageKey(), c.TypeLibKey(), c.progId})
        EXPECT_FALSE(KeyExists(key)) << std::string(key.begin(), key.end());
    ExpectCategoryTexts();
    // Nothing is left to remove a second time: the type library step fails.
    EXPECT_NE(RunRegsvr32(c.module, L"/u "), 0);
}

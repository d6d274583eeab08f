#pragma once
// Registry entries of a control module under HKEY_CLASSES_ROOT: its type
// library (from the module's own TYPELIB resource 1), its control and
// property-page classes, and the component categories a class implements.

#include <windows.h>
#include <objbase.h>

// Registration flag: the class runs in a single-threaded apartment.
constexpr int afxRegApartmentThreading = 0x0002;

// Registers the type library held in the module's resources, with the
// module's folder as help folder.
BOOL AfxOleRegisterTypeLib(HINSTANCE module, REFGUID libid);
// Removes the type library's registration for this module's width.
BOOL AfxOleUnregisterTypeLib(REFGUID libid, WORD verMajor, WORD verMinor, LCID lcid);

// A control class: CLSID key with the type name (string resource
// idTypeName), InprocServer32 (with "ThreadingModel" "Apartment" when the
// flag asks), ProgID, Control, ToolboxBitmap32 (bitmap resource idBitmap),
// MiscStatus with its "1" aspect, TypeLib and Version; and the ProgID key.
BOOL AfxOleRegisterControlClass(HINSTANCE module, REFCLSID clsid, const wchar_t* progId, UINT idTypeName, UINT idBitmap,
                                int regFlags, DWORD miscStatus, REFGUID libid, WORD verMajor, WORD verMinor);
// A property-page class: CLSID key with the type name and InprocServer32.
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE module, REFCLSID clsid, UINT idTypeName, int regFlags);
// Removes the class's CLSID key and, when given, its ProgID key.
BOOL AfxOleUnregisterClass(REFCLSID clsid, const wchar_t* progId);

// The component-category helpers over the system's ICatRegister. A
// description longer than 127 characters is cut.
HRESULT RegisterCategory(REFGUID catid, const wchar_t* description);
HRESULT AddClassToCategory(REFCLSID clsid, REFGUID catid);
HRESULT RemoveClassFromCategory(REFCLSID clsid, REFGUID catid);

/*
 * Runs a page's JScript against an embedded control, acting both as the engine's script site and
 * as the control's event sink. Run creates the engine, makes this object its site, adds the
 * control as the named item "ctrl", subscribes to the control's events, then starts the engine,
 * runs the text and connects it. When the engine asks for "ctrl", GetItemInfo hands it the
 * control. Each incoming event is named through the control's event type info and forwarded to the
 * page's global function "ctrl_" plus that name. Close undoes the subscription and the engine, and
 * the destructor calls it.
 */
#include "page_script.h"

#include <ocidl.h>
#include <olectl.h>

#include <cstdio>

namespace {

// Wine's JScript engine, {F414C260-6AC0-11CF-B6D1-00AA00BBBB58}.
const CLSID kJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
// The script's name for the control and the prefix of its event handlers; GetItemInfo answers to
// this name alone.
const wchar_t kItemName[] = L"ctrl";

// IActiveScriptParse of this width (the system's import library lacks it).
#ifdef _WIN64
const IID kScriptParse = {0xc7ef7658, 0xe1ee, 0x480e, {0x97, 0xea, 0xd5, 0x2c, 0xb4, 0xd7, 0x6d, 0x17}};
#else
// The interface's IID depends on pointer width and is chosen at compile time.
const IID kScriptParse = {0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
#endif

// The container's point for the events interface, found as a browser finds
// it: by walking the control's connection points. Null when none serves it.
IConnectionPoint* EventsPoint(IConnectionPointContainer* container, const GUID& events) {
    IEnumConnectionPoints* points = nullptr;
    if (FAILED(container->EnumConnectionPoints(&points)) || !points)
        return nullptr;
    IConnectionPoint* found = nullptr;
    IConnectionPoint* point = nullptr;
    // Each point from Next carries a reference. The matching one keeps it and goes to the caller;
    // the others are released, and the walk stops at the first match.
    while (!found && points->Next(1, &point, nullptr) == S_OK) {
        IID iid{};
        if (SUCCEEDED(point->GetConnectionInterface(&iid)) && IsEqualIID(iid, events))
            found = point;
        else
            point->Release();
    }
    points->Release();
    return found;
}

}  // namespace

// The reference taken here is held until the destructor.
PageScript::PageScript(IUnknown* control) : m_control(control) {
    m_control->AddRef();
}

PageScript::~PageScript() {
    // Close runs first, so the sink is unadvised and the engine closed while the control is still
    // held.
    Close();
    m_control->Release();
}

HRESULT PageScript::Run(const std::wstring& text) {
    HRESULT hr = CoCreateInstance(kJScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                  reinterpret_cast<void**>(&m_engine));
    if (FAILED(hr))
        return hr;
    IActiveScriptParse* parser = nullptr;
    hr = m_engine->QueryInterface(kScriptParse, reinterpret_cast<void**>(&parser));
    // On failure the engine stays in m_engine and is released later by Close.
    if (FAILED(hr))
        return hr;
    hr = m_engine->SetScriptSite(this);
    if (SUCCEEDED(hr))
        hr = parser->InitNew();
    if (SUCCEEDED(hr))
        hr = m_engine->AddNamedItem(kItemName, SCRIPTITEM_ISVISIBLE);
    // The subscription comes before the script starts, so events fired while the page's code runs
    // already reach Invoke.
    ConnectEvents();
    if (SUCCEEDED(hr))
        hr = m_engine->SetScriptState(SCRIPTSTATE_STARTED);
    if (SUCCEEDED(hr)) {
        EXCEPINFO exception{};
        // Errors in the text come through OnScriptError; the exception info filled here is not
        // read.
        hr = parser->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 1, SCRIPTTEXT_ISVISIBLE, nullptr,
                                     &exception);
    }
    if (SUCCEEDED(hr))
        hr = m_engine->SetScriptState(SCRIPTSTATE_CONNECTED);
    // The parser is only needed for loading; the engine is kept for CallFunction and Close.
    parser->Release();
    return hr;
}

void PageScript::ConnectEvents() {
    IProvideClassInfo2* classInfo = nullptr;
    IConnectionPointContainer* container = nullptr;
    GUID events{};
    // Each step needs the one before: the control's default source IID, then its connection-point
    // container, then a point for exactly that IID, which is stored in m_eventPoint.
    if (SUCCEEDED(m_control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&classInfo))) &&
        SUCCEEDED(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events)) &&
        SUCCEEDED(m_control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
        (m_eventPoint = EventsPoint(container, events)) != nullptr) {
        ITypeInfo* coclass = nullptr;
        ITypeLib* typeLib = nullptr;
        UINT index = 0;
        // The event type info comes from the coclass's type library. Without it events still
        // arrive, but EventName returns empty and no page function is called.
        if (SUCCEEDED(classInfo->GetClassInfo(&coclass)) && SUCCEEDED(coclass->GetContainingTypeLib(&typeLib, &index)))
            typeLib->GetTypeInfoOfGuid(events, &m_eventInfo);
        if (typeLib)
            typeLib->Release();
        if (coclass)
            coclass->Release();
        // A failed Advise drops the point, so Close never unadvises a cookie that was not issued.
        if (FAILED(m_eventPoint->Advise(static_cast<IDispatch*>(this), &m_eventCookie))) {
            m_eventPoint->Release();
            m_eventPoint = nullptr;
        }
    }
    if (container)
        container->Release();
    if (classInfo)
        classInfo->Release();
}

// Every pointer is nulled after release, so calling it again, as the destructor does, is harmless.
void PageScript::Close() {
    if (m_eventPoint) {
        m_eventPoint->Unadvise(m_eventCookie);
        m_eventPoint->Release();
        m_eventPoint = nullptr;
    }
    if (m_eventInfo) {
        m_eventInfo->Release();
        m_eventInfo = nullptr;
    }
    if (m_engine) {
        m_engine->Close();
        m_engine->Release();
        m_engine = nullptr;
    }
}

// Looks the DISPID up in the event interface's documentation; empty when there is no type info or
// the id is unknown.
std::wstring PageScript::EventName(DISPID id) {
    BSTR name = nullptr;
    std::wstring text;
    if (m_eventInfo && SUCCEEDED(m_eventInfo->GetDocumentation(id, &name, nullptr, nullptr, nullptr)) && name)
        text = name;
    SysFreeString(name);
    return text;
}

STDMETHODIMP PageScript::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown maps to the site base, and an IDispatch request gets the event-sink base.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IActiveScriptSite))
        *object = static_cast<IActiveScriptSite*>(this);
    else if (IsEqualIID(iid, IID_IDispatch))
        *object = static_cast<IDispatch*>(this);
    return *object ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP PageScript::GetLCID(LCID* lcid) {
    *lcid = LOCALE_USER_DEFAULT;
    return S_OK;
}

STDMETHODIMP PageScript::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) {
    if (item)
        *item = nullptr;
    if (typeInfo)
        *typeInfo = nullptr;
    if (!name || wcscmp(name, kItemName) != 0)
        return TYPE_E_ELEMENTNOTFOUND;
    // The engine receives an owned pointer, hence the AddRef.
    if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
        *item = m_control;
        m_control->AddRef();
    }
    if ((mask & SCRIPTINFO_ITYPEINFO) && typeInfo) {
        IProvideClassInfo* classInfo = nullptr;
        if (SUCCEEDED(m_control->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&classInfo)))) {
            // The type info stays null when the control lacks IProvideClassInfo.
            classInfo->GetClassInfo(typeInfo);
            classInfo->Release();
        }
    }
    return S_OK;
}

STDMETHODIMP PageScript::GetDocVersionString(BSTR* version) {
    *version = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP PageScript::OnScriptTerminate(const VARIANT*, const EXCEPINFO*) {
    return S_OK;
}

STDMETHODIMP PageScript::OnStateChange(SCRIPTSTATE) {
    return S_OK;
}

STDMETHODIMP PageScript::OnScriptError(IActiveScriptError* error) {
    // A nonzero count makes the host report status 2.
    ++m_errors;
    EXCEPINFO exception{};
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    error->GetExceptionInfo(&exception);
    error->GetSourcePosition(&context, &line, &column);
    wprintf(L"script error: line %lu: %ls (0x%08lx)\n", line,
            exception.bstrDescription ? exception.bstrDescription : L"(no description)",
            static_cast<unsigned long>(exception.scode));
    fflush(stdout);
    // Frees the strings the engine filled into the exception info.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return S_OK;
}

STDMETHODIMP PageScript::OnEnterScript() {
    return S_OK;
}

STDMETHODIMP PageScript::OnLeaveScript() {
    return S_OK;
}

STDMETHODIMP PageScript::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

STDMETHODIMP PageScript::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) {
    *typeInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP PageScript::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

// Arguments are ignored. An event named SearchEvent, for example, calls ctrl_SearchEvent.
STDMETHODIMP PageScript::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    std::wstring name = EventName(id);
    wprintf(L"event: %ls\n", name.empty() ? L"(unknown)" : name.c_str());
    fflush(stdout);
    if (!name.empty())
        CallFunction(std::wstring(kItemName) + L"_" + name);
    return S_OK;
}

bool PageScript::CallFunction(const std::wstring& name) {
    IDispatch* page = nullptr;
    // A null item name gives the dispatch of the script's global scope.
    if (!m_engine || FAILED(m_engine->GetScriptDispatch(nullptr, &page)))
        return false;
    // Copied because the names array needs a non-const pointer.
    std::wstring function = name;
    LPOLESTR names[] = {function.data()};
    DISPID id = 0;
    const bool found = SUCCEEDED(page->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    if (found) {
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // The call's own result is ignored; the return value reports only whether the name was
        // found.
        page->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
    page->Release();
    return found;
}

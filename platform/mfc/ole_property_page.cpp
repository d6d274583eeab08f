/*
 * Implements IPropertyPage as a modeless dialog built from a resource template. The page holds an
 * app lock for its whole life, so AfxOleCanExitApp stays false while any page exists. It keeps
 * AddRef'd references to the site and to the objects being edited. Data moves through
 * DoDataExchange: FALSE when Activate creates the dialog, TRUE on Apply. The size reported to the
 * frame is read from the template header and converted to pixels.
 */
#include "mfc/olepropertypage.h"

#include "mfc/module.h"
#include "mfc/olecontrolmodule.h"

namespace {

// The template's size in dialog units, from its header (a plain
// DLGTEMPLATE or the extended form).
SIZE TemplateSize(UINT templateId) {
    HINSTANCE module = AfxGetInstanceHandle();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const auto* words = static_cast<const WORD*>(loaded ? LockResource(loaded) : nullptr);
    // A missing or unloadable template yields a zero size.
    if (!words)
        return SIZE{0, 0};
    bool extended = words[0] == 1 && words[1] == 0xFFFF;
    // DLGTEMPLATEEX: dlgVer, signature, helpID(2), exStyle(2), style(2), cDlgItems, x, y, cx, cy.
    // DLGTEMPLATE: style(2), exStyle(2), cdit, x, y, cx, cy.
    const WORD* size = extended ? words + 11 : words + 7;
    // Template dimensions are signed 16-bit values, hence the cast through short.
    return SIZE{static_cast<short>(size[0]), static_cast<short>(size[1])};
}

}  // namespace

COlePropertyPage::COlePropertyPage(UINT templateId, UINT captionId) : m_templateId(templateId), m_captionId(captionId) {
    // Balanced by AfxOleUnlockApp in the destructor.
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage() {
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    ReleaseObjects();
    if (m_site)
        m_site->Release();
    AfxOleUnlockApp();
}

void COlePropertyPage::ReleaseObjects() {
    for (IUnknown* object : m_objects)
        object->Release();
    m_objects.clear();
}

STDMETHODIMP COlePropertyPage::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage)) {
        *object = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COlePropertyPage::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) COlePropertyPage::Release() {
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

STDMETHODIMP COlePropertyPage::SetPageSite(IPropertyPageSite* site) {
    if (site)
        site->AddRef();
    if (m_site)
        m_site->Release();
    m_site = site;
    return S_OK;
}

INT_PTR CALLBACK COlePropertyPage::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stores the page pointer passed through CreateDialogParamW. Returning TRUE lets the
        // system set the default focus.
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
        return TRUE;
    }
    return FALSE;
}

STDMETHODIMP COlePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    // A second Activate without a Deactivate in between is refused instead of creating a second
    // dialog.
    if (m_hWnd)
        return E_UNEXPECTED;
    m_hWnd = CreateDialogParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_templateId), parent,
                                &COlePropertyPage::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!m_hWnd)
        return E_FAIL;
    DoDataExchange(FALSE);
    if (rect)
        Move(rect);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Deactivate() {
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info)
        return E_POINTER;
    const wchar_t* caption = nullptr;
    // A zero buffer size makes LoadStringW return a pointer to the unterminated resource text and
    // its length. The text is copied with an explicit terminator, and a missing string gives an
    // empty title.
    int length = LoadStringW(AfxGetInstanceHandle(), m_captionId, reinterpret_cast<wchar_t*>(&caption), 0);
    size_t chars = length > 0 ? static_cast<size_t>(length) : 0;
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((chars + 1) * sizeof(wchar_t)));
    if (!info->pszTitle)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < chars; ++i)
        info->pszTitle[i] = caption[i];
    info->pszTitle[chars] = L'\0';
    // Dialog units to pixels with the system font's base units.
    SIZE units = TemplateSize(m_templateId);
    LONG base = GetDialogBaseUnits();
    // For a 200 by 100 template with base units 8 and 16, the page is 200*8/4 = 400 by 100*16/8 =
    // 200 pixels.
    info->size.cx = MulDiv(units.cx, LOWORD(base), 4);
    info->size.cy = MulDiv(units.cy, HIWORD(base), 8);
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    // The old objects are released first, even when the new arguments are then rejected. Null
    // entries are skipped, so m_objects can be shorter than count.
    ReleaseObjects();
    if (count && !objects)
        return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
        if (objects[i]) {
            objects[i]->AddRef();
            m_objects.push_back(objects[i]);
        }
    }
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Show(UINT command) {
    if (!m_hWnd)
        return E_UNEXPECTED;
    ::ShowWindow(m_hWnd, static_cast<int>(command));
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Move(LPCRECT rect) {
    if (!rect)
        return E_POINTER;
    if (!m_hWnd)
        return E_UNEXPECTED;
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::IsPageDirty() {
    return S_FALSE;
}

STDMETHODIMP COlePropertyPage::Apply() {
    DoDataExchange(TRUE);
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Help(LPCOLESTR) {
    return E_NOTIMPL;
}

STDMETHODIMP COlePropertyPage::TranslateAccelerator(MSG* msg) {
    // S_OK tells the frame the message was used for dialog navigation, such as Tab between
    // controls.
    return msg && m_hWnd && IsDialogMessageW(m_hWnd, msg) ? S_OK : S_FALSE;
}

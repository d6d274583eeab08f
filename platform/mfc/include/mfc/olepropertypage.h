#pragma once
// COlePropertyPage: one page of a control's property sheet, drawn from a
// dialog template of the module (a child dialog without a frame) and
// captioned by a string resource. The system's property frame hosts it.

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

class COlePropertyPage : public IPropertyPage {
public:
    COlePropertyPage(UINT templateId, UINT captionId);
    COlePropertyPage(const COlePropertyPage&) = delete;
    COlePropertyPage& operator=(const COlePropertyPage&) = delete;
    virtual ~COlePropertyPage();

    HWND GetSafeHwnd() const { return m_hWnd; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT command) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override;
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR helpFolder) override;
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;

protected:
    // Moves the page's values into (save) or out of the objects; the page
    // with no fields of its own has nothing to move.
    virtual void DoDataExchange(BOOL save) {}

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void ReleaseObjects();

    LONG m_refs = 1;
    const UINT m_templateId;
    const UINT m_captionId;
    HWND m_hWnd = nullptr;
    IPropertyPageSite* m_site = nullptr;
    std::vector<IUnknown*> m_objects;
};

/*
 * CGdiObject holds one GDI handle. Attach takes a handle only when the object is empty and the
 * handle is not null. DeleteObject detaches before deleting, so the object ends empty.
 */
#include "mfc/gdiobject.h"

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (m_hObject || !object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    return ::DeleteObject(Detach());
}

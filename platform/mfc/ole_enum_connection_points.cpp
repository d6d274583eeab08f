/*
 * Enumerates a snapshot of connection points. The vector is copied, and each point is AddRef'd for
 * the enumerator's life and released in the destructor. m_position is the next index to hand out
 * and stays within 0..size.
 */
#include "mfc/oleenumconnectionpoints.h"

#include <algorithm>

IEnumConnectionPoints* COleEnumConnectionPoints::Create(const std::vector<IConnectionPoint*>& points, size_t position) {
    return new COleEnumConnectionPoints(points, position);
}

COleEnumConnectionPoints::COleEnumConnectionPoints(const std::vector<IConnectionPoint*>& points, size_t position)
    : m_points(points), m_position(std::min(position, points.size())) {
    for (IConnectionPoint* point : m_points)
        point->AddRef();
}

COleEnumConnectionPoints::~COleEnumConnectionPoints() {
    for (IConnectionPoint* point : m_points)
        point->Release();
}

STDMETHODIMP COleEnumConnectionPoints::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumConnectionPoints)) {
        *object = static_cast<IEnumConnectionPoints*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COleEnumConnectionPoints::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) COleEnumConnectionPoints::Release() {
    LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

STDMETHODIMP COleEnumConnectionPoints::Next(ULONG count, IConnectionPoint** points, ULONG* fetched) {
    // fetched may be null only when one item is requested. With three points and m_position at 2,
    // Next(2) hands out one AddRef'd point, sets fetched to 1 and returns S_FALSE.
    if (!points || (count > 1 && !fetched))
        return E_POINTER;
    ULONG handed = 0;
    while (handed < count && m_position < m_points.size()) {
        points[handed] = m_points[m_position++];
        points[handed]->AddRef();
        ++handed;
    }
    if (fetched)
        *fetched = handed;
    return handed == count ? S_OK : S_FALSE;
}

STDMETHODIMP COleEnumConnectionPoints::Skip(ULONG count) {
    const size_t left = m_points.size() - m_position;
    // Skipping past the end stops at the end and returns S_FALSE. With 3 points at position 1,
    // Skip(5) sets the position to 3.
    m_position += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

STDMETHODIMP COleEnumConnectionPoints::Reset() {
    m_position = 0;
    return S_OK;
}

STDMETHODIMP COleEnumConnectionPoints::Clone(IEnumConnectionPoints** copy) {
    if (!copy)
        return E_POINTER;
    *copy = Create(m_points, m_position);
    return S_OK;
}

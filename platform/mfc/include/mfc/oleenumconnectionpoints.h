#pragma once
// COleEnumConnectionPoints: walks a control's connection points for a
// container that looks for the events interface by enumerating them. It
// holds each point (and so the control) until it is released.

#include <windows.h>
#include <ocidl.h>

#include <vector>

class COleEnumConnectionPoints final : public IEnumConnectionPoints {
public:
    // A new enumerator with one reference; position is where Next starts.
    static IEnumConnectionPoints* Create(const std::vector<IConnectionPoint*>& points, size_t position = 0);

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override;
    STDMETHODIMP Skip(ULONG count) override;
    STDMETHODIMP Reset() override;
    STDMETHODIMP Clone(IEnumConnectionPoints** copy) override;

private:
    COleEnumConnectionPoints(const std::vector<IConnectionPoint*>& points, size_t position);
    ~COleEnumConnectionPoints();

    LONG m_refs = 1;
    std::vector<IConnectionPoint*> m_points;
    size_t m_position;
};

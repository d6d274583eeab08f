#pragma once
// Dispatch maps: a control lists its dispatch members as a table of
// DispatchMapEntry, each made from a member function or a string property
// with DispMethod / DispStringProperty. Invoke converts every argument to
// the member's parameter type the way a script host expects: a script
// passes numbers as VT_I4 or VT_R8, and they reach an unsigned short or
// unsigned long parameter converted (or refused when out of range).
//
// C++ type  <->  automation type:
//   short I2, unsigned short UI2, long I4, unsigned long UI4,
//   const wchar_t* BSTR (parameters, never null), BSTR (parameters as
//   passed, and results handed to the caller).

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

class COleControl;

struct DispatchMapEntry {
    DISPID id;
    // flags: the DISPATCH_* of the call. result may be null.
    HRESULT (*invoke)(COleControl* control, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argError);
};

namespace dispatch_detail {

template <typename T> struct Automation;
template <> struct Automation<short> {
    static constexpr VARTYPE vt = VT_I2;
    static short From(const VARIANT& v) { return v.iVal; }
    static void To(VARIANT* v, short value) {
        v->vt = VT_I2;
        v->iVal = value;
    }
};
template <> struct Automation<unsigned short> {
    static constexpr VARTYPE vt = VT_UI2;
    static unsigned short From(const VARIANT& v) { return v.uiVal; }
    static void To(VARIANT* v, unsigned short value) {
        v->vt = VT_UI2;
        v->uiVal = value;
    }
};
template <> struct Automation<long> {
    static constexpr VARTYPE vt = VT_I4;
    static long From(const VARIANT& v) { return v.lVal; }
    static void To(VARIANT* v, long value) {
        v->vt = VT_I4;
        v->lVal = value;
    }
};
template <> struct Automation<unsigned long> {
    static constexpr VARTYPE vt = VT_UI4;
    static unsigned long From(const VARIANT& v) { return v.ulVal; }
    static void To(VARIANT* v, unsigned long value) {
        v->vt = VT_UI4;
        v->ulVal = value;
    }
};
template <> struct Automation<const wchar_t*> {
    static constexpr VARTYPE vt = VT_BSTR;
    static const wchar_t* From(const VARIANT& v) { return v.bstrVal ? v.bstrVal : L""; }
};
// As a parameter: the argument as a BSTR (maybe null), for a member that
// needs its length, embedded NULs included; the call frees it afterwards.
template <> struct Automation<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    static BSTR From(const VARIANT& v) { return v.bstrVal; }
    static void To(VARIANT* v, BSTR value) {
        v->vt = VT_BSTR;
        v->bstrVal = value;
    }
};

// The positional arguments of a call, converted; owns what conversion made.
template <size_t Count> class Arguments {
public:
    Arguments() {
        for (auto& v : m_values)
            VariantInit(&v);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments() {
        for (auto& v : m_values)
            VariantClear(&v);
    }

    // Arguments arrive last first; index counts from the first.
    HRESULT Convert(const DISPPARAMS* params, const VARTYPE (&types)[Count > 0 ? Count : 1], UINT* argError) {
        UINT positional = params->cArgs - params->cNamedArgs;
        if (positional != Count)
            return DISP_E_BADPARAMCOUNT;
        for (size_t i = 0; i < Count; ++i) {
            UINT slot = params->cArgs - 1 - static_cast<UINT>(i);
            HRESULT hr = VariantChangeType(&m_values[i], &params->rgvarg[slot], 0, types[i]);
            if (FAILED(hr)) {
                if (argError)
                    *argError = slot;
                return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
            }
        }
        return S_OK;
    }
    const VARIANT& operator[](size_t i) const { return m_values[i]; }

private:
    VARIANT m_values[Count > 0 ? Count : 1];
};

template <auto Member> struct Method;

template <typename Control, typename Result, typename... Params, Result (Control::*Member)(Params...)>
struct Method<Member> {
    static HRESULT Invoke(COleControl* control, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argError) {
        if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        constexpr size_t count = sizeof...(Params);
        const VARTYPE types[count > 0 ? count : 1] = {Automation<std::decay_t<Params>>::vt...};
        Arguments<count> args;
        HRESULT hr = args.Convert(params, types, argError);
        if (FAILED(hr))
            return hr;
        auto* self = static_cast<Control*>(control);
        return Call(self, args, result, std::index_sequence_for<Params...>{});
    }

    template <size_t... I>
    static HRESULT Call(Control* self, const Arguments<sizeof...(Params)>& args, VARIANT* result,
                        std::index_sequence<I...>) {
        if constexpr (std::is_void_v<Result>) {
            (self->*Member)(Automation<std::decay_t<Params>>::From(args[I])...);
        } else {
            Result value = (self->*Member)(Automation<std::decay_t<Params>>::From(args[I])...);
            if (result)
                Automation<Result>::To(result, value);
            else if constexpr (std::is_same_v<Result, BSTR>)
                SysFreeString(value);
        }
        return S_OK;
    }
};

template <auto Value, auto Notify> struct StringProperty;

template <typename Control, typename Text, Text Control::*Value, void (Control::*Notify)()>
struct StringProperty<Value, Notify> {
    static HRESULT Invoke(COleControl* control, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argError) {
        auto* self = static_cast<Control*>(control);
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (params->cArgs != 1 || params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_BADPARAMCOUNT;
            VARIANT text;
            VariantInit(&text);
            if (FAILED(VariantChangeType(&text, &params->rgvarg[0], 0, VT_BSTR))) {
                if (argError)
                    *argError = 0;
                return DISP_E_TYPEMISMATCH;
            }
            // The whole text as the caller set it: a BSTR carries its
            // length, and NULs inside it are part of the text.
            self->*Value = Text(text.bstrVal, static_cast<int>(SysStringLen(text.bstrVal)));
            VariantClear(&text);
            (self->*Notify)();
            return S_OK;
        }
        if (flags & DISPATCH_PROPERTYGET) {
            if (params->cArgs != 0)
                return DISP_E_BADPARAMCOUNT;
            if (result) {
                result->vt = VT_BSTR;
                const Text& value = self->*Value;
                result->bstrVal = SysAllocStringLen(value.GetString(), static_cast<UINT>(value.GetLength()));
            }
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

}  // namespace dispatch_detail

// A dispatch method calling Member with converted arguments.
template <auto Member> constexpr DispatchMapEntry DispMethod(DISPID id) {
    return {id, &dispatch_detail::Method<Member>::Invoke};
}

// A read-write text property kept whole (NULs inside it included) in a
// CString member; a put calls Notify.
template <auto Value, auto Notify> constexpr DispatchMapEntry DispStringProperty(DISPID id) {
    return {id, &dispatch_detail::StringProperty<Value, Notify>::Invoke};
}

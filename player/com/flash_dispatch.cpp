// IDispatch of IShockwaveFlash without a type library: a table of names and
// DISPIDs whose entries call the vtable methods, converting the arguments.
#include <array>
#include <cwchar>
#include <tuple>
#include <type_traits>
#include <utility>

#include "flash_control.h"

namespace axplayer {
namespace {

// How one parameter type travels in a VARIANT.
template <typename T> struct VariantOf;

// Each specialization pairs a parameter type with the VARTYPE that ConvertArgument coerces to and
// with the union member that Read and Write use. A table method whose parameter type has no
// specialization fails to compile.
template <> struct VariantOf<long> {
    static constexpr VARTYPE Type = VT_I4;
    static long Read(const VARIANT& v) { return V_I4(&v); }
    static void Write(VARIANT* v, long value) {
        V_VT(v) = VT_I4;
        V_I4(v) = value;
    }
};

// int also travels as VT_I4. Write widens it to long, and Read narrows the 32-bit value back.
template <> struct VariantOf<int> {
    static constexpr VARTYPE Type = VT_I4;
    static int Read(const VARIANT& v) { return static_cast<int>(V_I4(&v)); }
    static void Write(VARIANT* v, int value) { VariantOf<long>::Write(v, value); }
};

// Read returns the VT_BOOL value unchanged. After VariantChangeType, a nonzero input arrives as
// VARIANT_TRUE.
template <> struct VariantOf<VARIANT_BOOL> {
    static constexpr VARTYPE Type = VT_BOOL;
    static VARIANT_BOOL Read(const VARIANT& v) { return V_BOOL(&v); }
    static void Write(VARIANT* v, VARIANT_BOOL value) {
        V_VT(v) = VT_BOOL;
        V_BOOL(v) = value;
    }
};

template <> struct VariantOf<double> {
    static constexpr VARTYPE Type = VT_R8;
    static double Read(const VARIANT& v) { return V_R8(&v); }
    static void Write(VARIANT* v, double value) {
        V_VT(v) = VT_R8;
        V_R8(v) = value;
    }
};

// Read lends the BSTR still owned by its ScopedVariant. That variant frees it once the call
// returns, so a method must copy any string it keeps.
template <> struct VariantOf<BSTR> {
    static constexpr VARTYPE Type = VT_BSTR;
    static BSTR Read(const VARIANT& v) { return V_BSTR(&v); }
    static void Write(VARIANT* v, BSTR value) { // takes ownership
        V_VT(v) = VT_BSTR;
        V_BSTR(v) = value;
    }
};

// Owns one VARIANT, initialized empty and cleared on destruction so converted BSTRs are freed.
// Copying is deleted because two copies would clear the same contents twice.
struct ScopedVariant {
    VARIANT value;
    ScopedVariant() { ::VariantInit(&value); }
    ~ScopedVariant() { ::VariantClear(&value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
};

// The method's signature: inputs, and a trailing [out, retval] pointer or none.
template <typename Method> struct Signature;

// Matches only HRESULT-returning STDMETHODCALLTYPE members of IShockwaveFlash. Tuple lets the
// templates below pick the Nth parameter type, and Count includes any trailing out-pointer.
template <typename... Params> struct Signature<HRESULT (STDMETHODCALLTYPE IShockwaveFlash::*)(Params...)> {
    using Tuple = std::tuple<Params...>;
    static constexpr size_t Count = sizeof...(Params);
};

template <typename T> struct RetvalOf { static constexpr bool Is = false; };
// Any other trailing pointer, such as long* or BSTR*, is taken as the [out, retval] slot, and Type
// names what it points to.
template <typename T> struct RetvalOf<T*> {
    static constexpr bool Is = true;
    using Type = T;
};
template <> // a BSTR is a pointer, but an input
struct RetvalOf<BSTR> {
    static constexpr bool Is = false;
};

using Invoker = HRESULT (*)(IShockwaveFlash* self, DISPPARAMS* params, VARIANT* result, UINT* argError);

// Arguments arrive last-first in rgvarg.
HRESULT ConvertArgument(DISPPARAMS* params, size_t index, VARTYPE type, VARIANT& out, UINT* argError) {
    // Example: with cArgs 3, input 0 is rgvarg[2] and input 2 is rgvarg[0].
    UINT position = params->cArgs - 1 - static_cast<UINT>(index);
    VARIANT* source = &params->rgvarg[position];
    // A by-reference VARIANT is followed one level so VariantChangeType converts the value itself.
    if (V_VT(source) == (VT_VARIANT | VT_BYREF)) source = V_VARIANTREF(source);
    HRESULT hr = ::VariantChangeType(&out, source, 0, type);
    // argError receives the rgvarg position, not the input index, and every conversion failure is
    // reported as DISP_E_TYPEMISMATCH.
    if (FAILED(hr) && argError) *argError = position;
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

template <auto Method, size_t... I>
HRESULT CallWithInputs(IShockwaveFlash* self, DISPPARAMS* params, VARIANT* result, UINT* argError,
                       std::index_sequence<I...>) {
    using Sig = Signature<decltype(Method)>;
    using Last = std::tuple_element_t<Sig::Count - 1, typename Sig::Tuple>;
    constexpr bool hasRetval = RetvalOf<Last>::Is;
    // The caller must pass exactly the input count; the retval slot is not an argument.
    if (params->cArgs != sizeof...(I)) return DISP_E_BADPARAMCOUNT;

    // Converted values live here until the function returns, so BSTR inputs stay valid during the
    // call and are freed after it.
    std::array<ScopedVariant, sizeof...(I)> inputs;
    constexpr std::array<VARTYPE, sizeof...(I)> types = {
        VariantOf<std::tuple_element_t<I, typename Sig::Tuple>>::Type...};
    for (size_t i = 0; i < sizeof...(I); ++i) {
        // Conversion stops at the first failure, and values already converted are cleared by their
        // ScopedVariants.
        if (HRESULT hr = ConvertArgument(params, i, types[i], inputs[i].value, argError); FAILED(hr)) return hr;
    }
    if constexpr (hasRetval) {
        using Out = typename RetvalOf<Last>::Type;
        // Zero-initialized, so a method that fails without writing leaves 0 or a null BSTR.
        Out out{};
        HRESULT hr =
            (self->*Method)(VariantOf<std::tuple_element_t<I, typename Sig::Tuple>>::Read(inputs[I].value)..., &out);
        // On success the value moves into result, and a BSTR then belongs to the caller. When the
        // call fails or no result was passed, a BSTR is freed here instead.
        if (SUCCEEDED(hr) && result) {
            VariantOf<Out>::Write(result, out);
        } else if constexpr (std::is_same_v<Out, BSTR>) {
            ::SysFreeString(out);
        }
        return hr;
    } else {
        return (self->*Method)(VariantOf<std::tuple_element_t<I, typename Sig::Tuple>>::Read(inputs[I].value)...);
    }
}

// Every table entry points at an instance of this. A parameterless method only checks that no
// arguments came. Otherwise the parameters are split into inputs and an optional trailing retval.
template <auto Method> HRESULT Call(IShockwaveFlash* self, DISPPARAMS* params, VARIANT* result, UINT* argError) {
    using Sig = Signature<decltype(Method)>;
    if constexpr (Sig::Count == 0) {
        if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        return (self->*Method)();
    } else {
        using Last = std::tuple_element_t<Sig::Count - 1, typename Sig::Tuple>;
        // Example: a method taking (long, BSTR*) has one input. A method taking (BSTR) also has
        // one, because RetvalOf<BSTR> is not a retval.
        constexpr size_t inputs = RetvalOf<Last>::Is ? Sig::Count - 1 : Sig::Count;
        return CallWithInputs<Method>(self, params, result, argError, std::make_index_sequence<inputs>{});
    }
}

// One dispatch member: GetIDsOfNames matches its name case-insensitively, and Invoke matches its
// id.
struct Member {
    const wchar_t* name;
    DISPID id;
    Invoker get; // the method itself, or a property's getter
    Invoker put; // a property's setter, or null
};

// Each macro turns the member name into a wide literal and pairs it with the DISPID of the same
// name. AX_PROPERTY needs both a get_ and a put_ method.
#define AX_METHOD(name)                                                                                                \
    { L## #name, dispid::name, &Call<&IShockwaveFlash::name>, nullptr }
#define AX_PROPERTY(name)                                                                                              \
    { L## #name, dispid::name, &Call<&IShockwaveFlash::get_##name>, &Call<&IShockwaveFlash::put_##name> }
#define AX_READONLY(name)                                                                                              \
    { L## #name, dispid::name, &Call<&IShockwaveFlash::get_##name>, nullptr }

// Lookups scan this table linearly, so order only matters for duplicates, where the first entry
// wins.
const Member kMembers[] = {
    AX_READONLY(ReadyState),
    AX_READONLY(TotalFrames),
    AX_PROPERTY(Playing),
    AX_PROPERTY(Quality),
    AX_PROPERTY(ScaleMode),
    AX_PROPERTY(AlignMode),
    AX_PROPERTY(BackgroundColor),
    AX_PROPERTY(Loop),
    AX_PROPERTY(Movie),
    AX_PROPERTY(FrameNum),
    AX_METHOD(SetZoomRect),
    AX_METHOD(Zoom),
    AX_METHOD(Pan),
    AX_METHOD(Play),
    AX_METHOD(Stop),
    AX_METHOD(Back),
    AX_METHOD(Forward),
    AX_METHOD(Rewind),
    AX_METHOD(StopPlay),
    AX_METHOD(GotoFrame),
    AX_METHOD(CurrentFrame),
    AX_METHOD(IsPlaying),
    AX_METHOD(PercentLoaded),
    AX_METHOD(FrameLoaded),
    AX_METHOD(FlashVersion),
    AX_PROPERTY(WMode),
    AX_PROPERTY(SAlign),
    AX_PROPERTY(Menu),
    AX_PROPERTY(Base),
    AX_PROPERTY(Scale),
    AX_PROPERTY(DeviceFont),
    AX_PROPERTY(EmbedMovie),
    AX_PROPERTY(BGColor),
    AX_PROPERTY(Quality2),
    AX_METHOD(LoadMovie),
    AX_METHOD(TGotoFrame),
    AX_METHOD(TGotoLabel),
    AX_METHOD(TCurrentFrame),
    AX_METHOD(TCurrentLabel),
    AX_METHOD(TPlay),
    AX_METHOD(TStopPlay),
    AX_METHOD(SetVariable),
    AX_METHOD(GetVariable),
    AX_METHOD(TSetProperty),
    AX_METHOD(TGetProperty),
    AX_METHOD(TCallFrame),
    AX_METHOD(TCallLabel),
    AX_METHOD(TSetPropertyNum),
    AX_METHOD(TGetPropertyNum),
    AX_METHOD(TGetPropertyAsNumber),
    AX_PROPERTY(SWRemote),
    AX_PROPERTY(FlashVars),
    AX_PROPERTY(AllowScriptAccess),
    AX_PROPERTY(MovieData),
    AX_PROPERTY(SeamlessTabbing),
    AX_METHOD(EnforceLocalSecurity),
    AX_PROPERTY(Profile),
    AX_PROPERTY(ProfileAddress),
    AX_PROPERTY(ProfilePort),
    AX_METHOD(CallFunction),
    AX_METHOD(SetReturnValue),
    AX_METHOD(DisableLocalSecurity),
    AX_PROPERTY(AllowNetworking),
    AX_PROPERTY(AllowFullScreen),
};

#undef AX_METHOD
#undef AX_PROPERTY
#undef AX_READONLY

// Returns null for an unknown id, which Invoke answers with DISP_E_MEMBERNOTFOUND.
const Member* FindMember(DISPID id) {
    for (const Member& member : kMembers)
        if (member.id == id) return &member;
    return nullptr;
}

} // namespace

// No type information is offered, so clients go through GetIDsOfNames and Invoke.
STDMETHODIMP FlashControl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP FlashControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP FlashControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    // With no names, nothing is written and the call succeeds.
    if (count == 0) return S_OK;
    // Parameter names are not published; only the member name resolves.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Only names[0] is looked up. With more names, the member id is still filled in but the call
    // returns DISP_E_UNKNOWNNAME, and the rest stay DISPID_UNKNOWN.
    for (const Member& member : kMembers) {
        if (names[0] && _wcsicmp(names[0], member.name) == 0) {
            ids[0] = member.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP FlashControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                  UINT* argError) {
    // Unknown ids fail before params or result are touched.
    const Member* member = FindMember(id);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // A null params counts as zero arguments, so the count checks in Call still apply.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    // result starts empty, so it stays VT_EMPTY when the call fails or returns nothing.
    if (result) ::VariantInit(result);
    auto* self = static_cast<IShockwaveFlash*>(this);
    try {
        // Either put flag selects the setter, which takes the value as its single input and never
        // fills result. Every other flag, including DISPATCH_METHOD and DISPATCH_PROPERTYGET, goes
        // to get.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!member->put) return DISP_E_MEMBERNOTFOUND;
            return member->put(self, params, nullptr, argError);
        }
        return member->get(self, params, result, argError);
    } catch (...) {
        return DISP_E_EXCEPTION;
    }
}

} // namespace axplayer

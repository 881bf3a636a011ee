/*
 * Implements the control's only connection point, for the ShockwaveFlashEvents dispinterface.
 * Advise stores each sink's IDispatch under a cookie counting up from 1, and Unadvise removes it
 * by that cookie. The Fire helpers pack their values into VARIANTs in reverse argument order and
 * call Fire, which invokes every stored sink with DISPATCH_METHOD. Reference counting is delegated
 * to the owning container, so this object lives and dies with it.
 */
#include "flash_events.h"

#include "shockwave_flash.h"

namespace axplayer {

STDMETHODIMP FlashEvents::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // Only IUnknown and IConnectionPoint resolve, and the AddRef lands on the container.
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP FlashEvents::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = DIID_ShockwaveFlashEvents;
    return S_OK;
}

STDMETHODIMP FlashEvents::GetConnectionPointContainer(IConnectionPointContainer** container) {
    // Hands out the owning container with a reference added for the caller.
    if (!container) return E_POINTER;
    *container = container_;
    container_->AddRef();
    return S_OK;
}

STDMETHODIMP FlashEvents::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // A sink may implement the events only through its IDispatch.
    ax::ComPtr<IDispatch> dispatch;
    // The event DIID is tried first, then plain IDispatch. A sink offering neither is refused.
    if (FAILED(sink->QueryInterface(DIID_ShockwaveFlashEvents, dispatch.put_void())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, dispatch.put_void())))
        return CONNECT_E_CANNOTCONNECT;
    try {
        // The cookie is consumed only after the push succeeds, so a failed allocation uses up no
        // cookie.
        sinks_.emplace_back(nextCookie_, std::move(dispatch));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = nextCookie_++;
    return S_OK;
}

STDMETHODIMP FlashEvents::Unadvise(DWORD cookie) {
    // Removes the first entry with that cookie. An unknown or already removed cookie yields
    // CONNECT_E_NOCONNECTION.
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first == cookie) {
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP FlashEvents::EnumConnections(IEnumConnections** connections) {
    if (connections) *connections = nullptr;
    return E_NOTIMPL;
}

void FlashEvents::Fire(DISPID id, VARIANT* argsReversed, UINT count) {
    // A sink may unadvise, or release the whole control, from inside its handler.
    std::vector<std::pair<DWORD, ax::ComPtr<IDispatch>>> sinks = sinks_;
    // keepAlive owns this extra reference and releases it on return. It keeps the container, and
    // this object inside it, alive until the loop ends.
    container_->AddRef();
    auto keepAlive = ax::ComPtr<IConnectionPointContainer>::Attach(container_);
    DISPPARAMS params = {argsReversed, nullptr, count, 0};
    for (auto& [cookie, sink] : sinks) {
        (void)cookie;
        // Every sink gets the same arguments, and their results and failures are ignored.
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
}

void FlashEvents::FireFSCommand(const std::wstring& command, const std::wstring& args) {
    VARIANT vars[2];
    ::VariantInit(&vars[0]);
    ::VariantInit(&vars[1]);
    // rgvarg is last-first, so the command goes in slot 1 and becomes the first event argument,
    // with args second.
    V_VT(&vars[0]) = VT_BSTR;
    V_BSTR(&vars[0]) = ::SysAllocStringLen(args.data(), static_cast<UINT>(args.size()));
    V_VT(&vars[1]) = VT_BSTR;
    V_BSTR(&vars[1]) = ::SysAllocStringLen(command.data(), static_cast<UINT>(command.size()));
    // Both BSTRs are freed only after every sink has returned.
    Fire(dispid::FSCommand, vars, 2);
    ::VariantClear(&vars[0]);
    ::VariantClear(&vars[1]);
}

void FlashEvents::FireReadyStateChange(long state) {
    VARIANT value;
    // A plain VT_I4 holds nothing to free, so no VariantClear follows.
    V_VT(&value) = VT_I4;
    V_I4(&value) = state;
    Fire(dispid::OnReadyStateChange, &value, 1);
}

void FlashEvents::FireProgress(long percent) {
    VARIANT value;
    V_VT(&value) = VT_I4;
    V_I4(&value) = percent;
    Fire(dispid::OnProgress, &value, 1);
}

} // namespace axplayer

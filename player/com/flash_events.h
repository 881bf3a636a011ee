#pragma once
// The control's single connection point: hosts advise an IDispatch sink for
// the event dispinterface and the control raises its events through it.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <utility>
#include <vector>

#include "base/com_ptr.h"

namespace axplayer {

class FlashEvents final : public IConnectionPoint {
public:
    // The container owns this object and lends it its reference count.
    explicit FlashEvents(IConnectionPointContainer* container) : container_(container) {}

    void FireFSCommand(const std::wstring& command, const std::wstring& args);
    void FireReadyStateChange(long state);
    void FireProgress(long percent);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return container_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return container_->Release(); }

    // IConnectionPoint
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

private:
    void Fire(DISPID id, VARIANT* argsReversed, UINT count);

    IConnectionPointContainer* container_;
    std::vector<std::pair<DWORD, ax::ComPtr<IDispatch>>> sinks_;
    DWORD nextCookie_ = 1;
};

} // namespace axplayer

#pragma once

#include <atomic>

#include "com/unknown.h"

// The IUnknown half of a hand-written IDispatch that stands in for a server in a test: one
// interface, counted references, deleted with the last one.
class PlainDispatch : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (riid != IID_IDispatch && riid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~PlainDispatch() = default;

private:
    std::atomic<ULONG> references_{1};
};

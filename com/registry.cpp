/*
 * Keeps a process-wide list of registered classes and creates objects from it. A client turns a
 * programmatic id into a class id, then passes that to CoCreateInstance, which looks up the
 * factory, runs it and queries the result for the wanted interface. The mutex guards the list; the
 * initialisation count is per thread and needs no lock. Creation requires an initialised thread,
 * while looking up an id does not.
 */
#include "com/registry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "com/com_ptr.h"
#include "com/names.h"

namespace hapchigi::com {
namespace {

struct Registration {
    std::u16string prog_id;
    CLSID clsid;
    ClassFactory factory;
};

struct Registry {
    std::mutex mutex;
    std::vector<Registration> classes;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

thread_local int init_count = 0;

} // namespace

void register_class(std::u16string prog_id, const CLSID& clsid, ClassFactory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Either key is enough to replace an entry, so one call can remove two: with A as class 1 and
    // B as class 2, registering A as class 2 drops both.
    std::erase_if(r.classes, [&](const Registration& entry) {
        return entry.clsid == clsid || equal_ignoring_case(entry.prog_id, prog_id);
    });
    r.classes.push_back({std::move(prog_id), clsid, std::move(factory)});
}

void unregister_class(const CLSID& clsid) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.classes, [&](const Registration& entry) { return entry.clsid == clsid; });
}

void reset() {
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.classes.clear();
    }
    init_count = 0;
}

} // namespace hapchigi::com

using namespace hapchigi::com;

HRESULT CoInitializeEx(void*, DWORD) {
    return init_count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(void* pvReserved) {
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
    // An unmatched call leaves the count at 0. At -1, the next CoInitialize would return S_FALSE
    // and bring it only to 0, so creation would still be refused.
    if (init_count > 0)
        --init_count;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (lpszProgID == nullptr || lpclsid == nullptr)
        return E_INVALIDARG;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& entry : r.classes) {
        if (equal_ignoring_case(entry.prog_id, lpszProgID)) {
            *lpclsid = entry.clsid;
            return S_OK;
        }
    }
    *lpclsid = GUID_NULL;
    return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (init_count == 0)
        return CO_E_NOTINITIALIZED;
    if (pUnkOuter != nullptr)
        return CLASS_E_NOAGGREGATION;
    ClassFactory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = std::ranges::find(r.classes, rclsid, &Registration::clsid);
        if (found == r.classes.end() || (dwClsContext & CLSCTX_INPROC_SERVER) == 0)
            return REGDB_E_CLASSNOTREG;
        // Copied out, so that the factory outlives the lock even if its entry is replaced or
        // removed meanwhile.
        factory = found->factory;
    }
    // The factory runs unlocked: a server may well create objects of its own.
    IUnknown* raw = nullptr;
    // Exceptions stop here, as COM callers expect a status code.
    try {
        raw = factory();
    } catch (...) {
        return E_FAIL;
    }
    if (raw == nullptr)
        return E_FAIL;
    // Takes over the factory's reference without another AddRef. QueryInterface adds the caller's
    // own; if it fails, dropping this one releases the object.
    auto object = ComPtr<IUnknown>::adopt(raw);
    return object->QueryInterface(riid, ppv);
}

#pragma once

#include <functional>
#include <string>

#include "com/unknown.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

enum COINIT : DWORD { COINIT_APARTMENTTHREADED = 0x2, COINIT_MULTITHREADED = 0x0 };

// Counted per thread: the first call returns S_OK, nested ones S_FALSE.
HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
void CoUninitialize();

// CO_E_CLASSSTRING for an id nobody registered. Ids compare without regard to case.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// Every server here is in-process; CLSCTX_LOCAL_SERVER alone finds none.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);

namespace hapchigi::com {

// Makes a new object and returns it holding one reference for the caller.
using ClassFactory = std::function<IUnknown*()>;

// A later registration of the same programmatic id or class id replaces the earlier one.
void register_class(std::u16string prog_id, const CLSID& clsid, ClassFactory factory);
void unregister_class(const CLSID& clsid);
// Forgets every registration, and this thread's initialisation count.
void reset();

} // namespace hapchigi::com

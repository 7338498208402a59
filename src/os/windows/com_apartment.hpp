#pragma once
// The shell's services want a single-threaded COM apartment on the calling
// thread; this joins one for a scope (or keeps the one the thread has).

#include <objbase.h>

namespace tws::os::windows {

class ComApartment {
public:
    ComApartment() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_result)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    // False when the thread is in a multi-threaded apartment already; the
    // shell's calls work there as well.
    [[nodiscard]] bool joined() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

}  // namespace tws::os::windows

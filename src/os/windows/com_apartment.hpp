#pragma once
// The shell's services want a single-threaded COM apartment on the calling
// thread; ComApartment joins one for a scope (or keeps the one the thread
// has). ComPtr owns one reference of a COM object.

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

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return m_pointer; }
    [[nodiscard]] T* get() const { return m_pointer; }
    T** out() { return &m_pointer; }
    void reset() {
        if (m_pointer != nullptr) m_pointer->Release();
        m_pointer = nullptr;
    }
    void** out_void() { return reinterpret_cast<void**>(&m_pointer); }  // NOLINT: COM's out parameters

private:
    T* m_pointer = nullptr;
};

}  // namespace tws::os::windows

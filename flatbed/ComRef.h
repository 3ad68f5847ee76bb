// One interface reference held for a scope or a member's life.
#pragma once

#include <unknwn.h>

#include <utility>

namespace glassbed {

template <typename T>
class ComRef {
public:
    ComRef() = default;
    // Takes over the reference the caller holds.
    explicit ComRef(T* taken) : m_p(taken) {}
    ~ComRef() { reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : m_p(other.release()) {}

    // Answers the interface, or null when `from` is null or does not offer it.
    static ComRef query(IUnknown* from, REFIID iid) {
        T* p = nullptr;
        if (from == nullptr || FAILED(from->QueryInterface(iid, reinterpret_cast<void**>(&p)))) p = nullptr;
        return ComRef(p);
    }
    // Adds a reference of its own.
    static ComRef share(T* p) {
        if (p) p->AddRef();
        return ComRef(p);
    }

    void reset(T* taken = nullptr) {
        T* old = std::exchange(m_p, taken);
        if (old) old->Release();
    }
    T* release() { return std::exchange(m_p, nullptr); }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out arguments: the old reference is released first.
    T** put() {
        reset();
        return &m_p;
    }

private:
    T* m_p = nullptr;
};

}  // namespace glassbed

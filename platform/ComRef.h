// Counted references for the browser layer's objects: an object starts with
// no owner, every ComRef that holds it keeps one count, and the last one to
// let go deletes it.
#pragma once

#include <cstdint>
#include <utility>

namespace platform {

// The count is a plain integer without locking, so references to one object must not be taken or
// dropped on several threads at once.
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() const noexcept { ++m_refs; }
    void Release() const noexcept
    {
        // Needs a matching AddRef before it: at a count of 0 the unsigned value would wrap round
        // and the object would not be deleted.
        if (--m_refs == 0)
            delete this;
    }
    std::uint32_t RefCount() const noexcept { return m_refs; }

protected:
    RefCounted() = default;
    // Virtual because Release deletes through this base.
    virtual ~RefCounted() = default;

private:
    mutable std::uint32_t m_refs = 0;
};

template <class T>
class ComRef {
public:
    ComRef() noexcept = default;
    ComRef(std::nullptr_t) noexcept {}
    // Adds a count of its own. As the count lives in the object, several ComRefs may be made from
    // the same raw pointer.
    explicit ComRef(T* object) noexcept : m_p(object) { Acquire(); }
    template <class U>
    ComRef(const ComRef<U>& other) noexcept : m_p(other.Get())
    {
        Acquire();
    }
    ComRef(const ComRef& other) noexcept : m_p(other.m_p) { Acquire(); }
    ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComRef() { Reset(); }

    ComRef& operator=(ComRef other) noexcept
    {
        // The parameter already holds its own count; it leaves with the old object and releases it
        // on return.
        std::swap(m_p, other.m_p);
        return *this;
    }

    void Reset() noexcept
    {
        // Emptied before Release, so a destructor that reaches back here finds null.
        if (T* old = std::exchange(m_p, nullptr))
            old->Release();
    }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    friend bool operator==(const ComRef& a, const ComRef& b) noexcept { return a.m_p == b.m_p; }

private:
    void Acquire() noexcept
    {
        if (m_p)
            m_p->AddRef();
    }

    T* m_p = nullptr;
};

template <class T, class... Args>
ComRef<T> MakeRef(Args&&... args)
{
    return ComRef<T>(new T(std::forward<Args>(args)...));
}

} // namespace platform

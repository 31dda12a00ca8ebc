// Ref: one counted reference to a Bitmap, a Widget or anything else with
// retain and release, held for as long as the holder holds it. Taking a
// pointer retains it and letting go releases it, so no function pairs the
// two by hand and the type of a field says who lets go.
#pragma once

#include <cstddef>

template <typename T>
class Ref;

template <typename T>
Ref<T> adoptRef(T* object) noexcept;

// Nothing here allocates or throws: the DLL holds its bitmaps and widgets
// in these across the host's calls. Copies share (one more retain), moves
// hand the one reference over. Not thread-safe, like the counts it keeps.
template <typename T>
class Ref {
public:
    Ref() noexcept : object(nullptr) {}
    Ref(std::nullptr_t) noexcept : object(nullptr) {}
    // Shares `shared`: retains it.
    explicit Ref(T* shared) noexcept : object(nullptr) { reset(shared); }
    Ref(const Ref& other) noexcept : object(nullptr) { reset(other.object); }
    Ref(Ref&& other) noexcept : object(other.leak()) {}
    template <typename U>
    Ref(const Ref<U>& other) noexcept : object(nullptr) { reset(other.get()); }
    template <typename U>
    Ref(Ref<U>&& other) noexcept : object(other.leak()) {}
    ~Ref() { reset(); }

    Ref& operator=(const Ref& other) noexcept
    {
        reset(other.object);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        T* taken = other.leak();
        T* old = object;
        object = taken;
        if (old)
            old->release();
        return *this;
    }

    // Holds `shared` instead. The new one is retained before the old one is
    // released, so handing in the object already held keeps it alive, and
    // the holder already names the new one when the old one's last release
    // runs a destructor that looks back.
    void reset(T* shared = nullptr) noexcept
    {
        if (shared)
            shared->retain();
        T* old = object;
        object = shared;
        if (old)
            old->release();
    }

    // Hands the reference held over to the caller, who passes it on to an
    // owner that takes over a reference (Frame::addChild) or adopts it again.
    T* leak() noexcept
    {
        T* held = object;
        object = nullptr;
        return held;
    }

    T* get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }
    // Lends the object to code that only borrows it.
    operator T*() const noexcept { return object; }

private:
    friend Ref adoptRef<T>(T* object) noexcept;

    T* object;   // one reference of ours, or null
};

// Takes over the creator's reference of a new object (it is made with one):
// no retain, one release when the holder lets go.
template <typename T>
Ref<T> adoptRef(T* object) noexcept
{
    Ref<T> held;
    held.object = object;
    return held;
}

#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// An object each thread makes on its first use and that is destroyed when the thread ends.
// C++ thread_local objects with destructors are not safe on mingw-w64: its emulated TLS
// frees their storage before their destructors run, so worker threads corrupt the heap
// when they end.
class ThreadSlot {
public:
    struct Owned {
        virtual ~Owned() = default;
    };

    ThreadSlot();
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;
    // The slot itself lives as long as the program: its key is never given back, so that a
    // thread still running at exit finds it valid.
    ~ThreadSlot() = default;

    // This thread's object, or null before set().
    Owned* get() const;
    // Gives this thread's object to the slot, which deletes it when the thread ends.
    void set(Owned* value);

private:
    std::size_t m_key;
};

template <typename T> class PerThread {
public:
    // This thread's object, built by make() on the thread's first call.
    template <typename Make> T& get(Make&& make) {
        if (auto* box = static_cast<Box*>(m_slot.get()))
            return box->value;
        auto* box = new Box(std::forward<Make>(make)());
        m_slot.set(box);
        return box->value;
    }
    T& get() {
        return get([] { return T(); });
    }

private:
    struct Box : ThreadSlot::Owned {
        explicit Box(T v) : value(std::move(v)) {}
        T value;
    };
    ThreadSlot m_slot;
};

} // namespace platform

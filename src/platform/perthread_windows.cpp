#include "perthread.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdlib>

namespace platform {
namespace {

// Fiber-local storage calls this for a thread's value when the thread ends: the system's
// own per-thread storage, untouched by the compiler's emulated TLS.
void WINAPI destroy(void* value) {
    delete static_cast<ThreadSlot::Owned*>(value);
}

} // namespace

ThreadSlot::ThreadSlot() {
    const DWORD key = FlsAlloc(destroy);
    // Only a handful of slots exist; running out of them is a broken system.
    if (key == FLS_OUT_OF_INDEXES)
        std::abort();
    m_key = key;
}

ThreadSlot::Owned* ThreadSlot::get() const {
    return static_cast<Owned*>(FlsGetValue(static_cast<DWORD>(m_key)));
}

void ThreadSlot::set(Owned* value) {
    delete get();
    if (!FlsSetValue(static_cast<DWORD>(m_key), value))
        std::abort();
}

} // namespace platform

/*
 * Gives each slot a unique number and keeps, per thread, a vector of owned objects indexed by it,
 * so get and set need no lock.
 */
#include "perthread.h"

#include <atomic>
#include <memory>
#include <vector>

namespace platform {
namespace {

std::atomic<std::size_t> nextKey{0};

// glibc runs the destructors of thread_local objects properly.
struct Values {
    std::vector<std::unique_ptr<ThreadSlot::Owned>> slots;
    ~Values() {
        while (!slots.empty())
            slots.pop_back();
    }
};

thread_local Values values;

} // namespace

ThreadSlot::ThreadSlot() : m_key(nextKey.fetch_add(1)) {}

ThreadSlot::Owned* ThreadSlot::get() const {
    return m_key < values.slots.size() ? values.slots[m_key].get() : nullptr;
}

void ThreadSlot::set(Owned* value) {
    // A thread may use a later slot first; the gap is filled with nulls, which get() reports as
    // unset.
    if (values.slots.size() <= m_key)
        values.slots.resize(m_key + 1);
    values.slots[m_key].reset(value);
}

} // namespace platform

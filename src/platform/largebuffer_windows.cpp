#include "largebuffer.h"

#include <cstdlib>

// The heap gives large blocks as pages committed on first touch; huge pages would need a
// privilege that users do not hold.
namespace platform {

bool LargeBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return true;
    void* grown = std::realloc(m_data, capacity);
    if (!grown)
        return false;
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
    return true;
}

void LargeBuffer::trim() {
    if (m_capacity - m_size <= 64 * 1024)
        return;
    if (m_size == 0) {
        release();
    } else if (void* shrunk = std::realloc(m_data, m_size)) {
        m_data = static_cast<char*>(shrunk);
        m_capacity = m_size;
    }
}

void LargeBuffer::release() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_mapped = false;
}

} // namespace platform

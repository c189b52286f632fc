#include "largebuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t hugePage = 2 * 1024 * 1024;

std::size_t pageSize() {
    static const std::size_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t(4096);
    }();
    return size;
}

std::size_t roundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// Mapped memory of the given size (a multiple of the page size) that starts on a huge page, so
// that as much of it as possible can be backed by huge pages.
char* mapAligned(std::size_t size) {
    void* got = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (got == MAP_FAILED)
        return nullptr;
    char* raw = static_cast<char*>(got);
    char* start = reinterpret_cast<char*>(roundUp(reinterpret_cast<std::uintptr_t>(raw), hugePage));
    if (start > raw)
        ::munmap(raw, static_cast<std::size_t>(start - raw));
    const std::size_t after = static_cast<std::size_t>(raw + size + hugePage - (start + size));
    if (after > 0)
        ::munmap(start + size, after);
#ifdef MADV_HUGEPAGE
    ::madvise(start, size, MADV_HUGEPAGE); // a hint; without it the memory is still good
#endif
    return start;
}

} // namespace

bool LargeBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return true;
    if (capacity < hugePage && !m_mapped) {
        // Small blocks come from the heap, which hands the same memory out again and again.
        // A block from the system stays one, however far it was trimmed.
        void* grown = std::realloc(m_data, capacity);
        if (!grown)
            return false;
        m_data = static_cast<char*>(grown);
        m_capacity = capacity;
        return true;
    }
    const std::size_t size = roundUp(capacity, pageSize());
    char* mapped = mapAligned(size);
    if (!mapped)
        return false;
    if (m_size > 0)
        std::memcpy(mapped, m_data, m_size);
    const std::size_t keep = m_size;
    release();
    m_data = mapped;
    m_size = keep;
    m_capacity = size;
    m_mapped = true;
    return true;
}

void LargeBuffer::trim() {
    if (m_mapped) {
        const std::size_t used = roundUp(m_size, pageSize());
        if (used == 0) {
            release();
        } else if (used < m_capacity) {
            ::munmap(m_data + used, m_capacity - used);
            m_capacity = used;
        }
    } else if (m_capacity - m_size > 64 * 1024) {
        if (m_size == 0) {
            release();
        } else if (void* shrunk = std::realloc(m_data, m_size)) {
            m_data = static_cast<char*>(shrunk);
            m_capacity = m_size;
        }
    }
}

void LargeBuffer::release() {
    if (m_mapped)
        ::munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_mapped = false;
}

} // namespace platform

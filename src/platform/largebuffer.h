#pragma once

#include <cstddef>

// A block of bytes that is filled once and then only read, such as a log of 100 MB. Large
// blocks come straight from the system and, where it can, in huge pages: filling 100 MB of
// fresh memory otherwise costs far more page faults than the reading itself.
namespace platform {

class LargeBuffer {
public:
    LargeBuffer() = default;
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // Room for at least capacity bytes, keeping the first size() of them; false (and the
    // buffer as it was) when the memory cannot be had.
    bool reserve(std::size_t capacity);
    // Gives back the room past size(), as far as whole pages allow.
    void trim();
    // Empty, with no room.
    void release();

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    // At most capacity().
    void setSize(std::size_t size) { m_size = size; }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false; // from the system rather than from the heap
};

} // namespace platform

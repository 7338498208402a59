#pragma once
// An owned POSIX file descriptor, closed when its owner goes, and writing
// to one.

#include <unistd.h>

#include <string_view>
#include <utility>

namespace tws {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    // Hands the descriptor to a new owner.
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }
    // Closes the descriptor now.
    void reset() {
        if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

// Writes all of bytes, retrying short and interrupted writes. False on a
// failure, with errno set by the write that failed.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

}  // namespace tws

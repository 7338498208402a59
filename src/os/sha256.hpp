#pragma once
// SHA-256 through the platform's own implementation (OpenSSL's EVP interface
// on Linux, CNG on Windows), so every platform runs the same comparison code.
// One object hashes many inputs in turn: begin, feed, finish.

#include "base/error.hpp"

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace tws::os {

class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    // Throws std::bad_alloc when the platform cannot provide the algorithm.
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Each fails only when the implementation itself does.
    Status begin();
    Status feed(std::span<const std::byte> bytes);
    Status finish(Digest& digest);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace tws::os

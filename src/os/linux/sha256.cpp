/*
 * Computes SHA-256 digests in pieces with OpenSSL. The order is begin, feed as often as needed,
 * then finish; another begin reuses the same context for a new digest.
 */
#include "os/sha256.hpp"

#include <openssl/evp.h>

#include <new>

namespace tws::os {

// Either pointer may be null after a failed allocation; both free functions accept that.
struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    ~State() {
        EVP_MD_free(sha256);
        EVP_MD_CTX_free(context);
    }
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

// If this throws, m_state is already built and its destructor frees whichever half was obtained.
Sha256::Sha256() : m_state(std::make_unique<State>()) {
    if (m_state->context == nullptr || m_state->sha256 == nullptr) {
        throw std::bad_alloc();
    }
}

// Defined here because unique_ptr needs the complete State to delete it.
Sha256::~Sha256() = default;

namespace {
Status outcome(bool succeeded) {
    if (succeeded) return Ok{};
    return Error{"OpenSSL could not compute a SHA-256 digest"};
}
}  // namespace

Status Sha256::begin() { return outcome(EVP_DigestInit_ex(m_state->context, m_state->sha256, nullptr) == 1); }

Status Sha256::feed(std::span<const std::byte> bytes) {
    return outcome(EVP_DigestUpdate(m_state->context, bytes.data(), bytes.size()) == 1);
}

Status Sha256::finish(Digest& digest) {
    unsigned int length = 0;
    return outcome(EVP_DigestFinal_ex(m_state->context, digest.data(), &length) == 1 && length == digest.size());
}

}  // namespace tws::os

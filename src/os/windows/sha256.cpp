#include "os/sha256.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <new>
#include <string>
#include <vector>

namespace tws::os {

namespace {
bool ok(NTSTATUS status) { return status >= 0; }
Status outcome(NTSTATUS status) {
    if (ok(status)) return Ok{};
    return Error{"CNG could not compute a SHA-256 digest (status " + std::to_string(status) + ")"};
}
}  // namespace

// CNG: one algorithm handle, and a reusable hash object that starts over
// after each finish.
struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<UCHAR> object;
    bool ready = false;
    State() = default;
    ~State() {
        if (hash != nullptr) ::BCryptDestroyHash(hash);
        if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    DWORD object_size = 0;
    ULONG written = 0;
    if (!ok(::BCryptOpenAlgorithmProvider(&state.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                          BCRYPT_HASH_REUSABLE_FLAG)) ||
        !ok(::BCryptGetProperty(state.algorithm, BCRYPT_OBJECT_LENGTH,
                                reinterpret_cast<PUCHAR>(&object_size),  // NOLINT
                                sizeof object_size, &written, 0))) {
        throw std::bad_alloc();
    }
    state.object.resize(object_size);
    if (!ok(::BCryptCreateHash(state.algorithm, &state.hash, state.object.data(), object_size, nullptr, 0,
                               BCRYPT_HASH_REUSABLE_FLAG))) {
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() = default;

Status Sha256::begin() {
    // A reusable hash starts over after finish; a begin after an unfinished
    // run finishes that run into nothing first.
    if (m_state->ready) {
        Digest discarded{};
        if (Status finished = finish(discarded); !finished) return finished;
    }
    m_state->ready = true;
    return Ok{};
}

Status Sha256::feed(std::span<const std::byte> bytes) {
    constexpr std::size_t largest = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const std::size_t part = std::min(bytes.size(), largest);
        // BCryptHashData does not write to its input; the API just lacks const.
        auto* data = const_cast<PUCHAR>(reinterpret_cast<const UCHAR*>(bytes.data()));  // NOLINT
        if (Status fed = outcome(::BCryptHashData(m_state->hash, data, static_cast<ULONG>(part), 0)); !fed) return fed;
        bytes = bytes.subspan(part);
    }
    return Ok{};
}

Status Sha256::finish(Digest& digest) {
    m_state->ready = false;
    return outcome(::BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
}

}  // namespace tws::os

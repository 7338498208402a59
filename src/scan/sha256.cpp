#include "scan/sha256.hpp"

#include <openssl/evp.h>

#include <new>
#include <span>

namespace tws::scan {

struct FileHasher::Context {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    ~Context() {
        EVP_MD_free(sha256);
        EVP_MD_CTX_free(context);
    }
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool begin() { return EVP_DigestInit_ex(context, sha256, nullptr) == 1; }
    bool feed(std::span<const std::byte> bytes) { return EVP_DigestUpdate(context, bytes.data(), bytes.size()) == 1; }
    bool finish(Digest& digest) {
        unsigned int length = 0;
        return EVP_DigestFinal_ex(context, digest.data(), &length) == 1 && length == digest.size();
    }
};

FileHasher::FileHasher() : m_context(std::make_unique<Context>()), m_buffer(chunk_bytes) {
    if (m_context->context == nullptr || m_context->sha256 == nullptr) {
        throw std::bad_alloc();
    }
}

FileHasher::~FileHasher() = default;

std::optional<os::FileReader> FileHasher::open(std::string_view path) {
    m_failure = Failure{};
    auto reader = m_opener.open_regular(path, &m_failure.error);
    if (!reader || !m_context->begin()) {
        return std::nullopt;
    }
    return std::move(*reader);
}

// Read after the content, so a change while reading is caught as well.
bool FileHasher::still_expected(const os::FileReader& reader, const os::FileStatus& expected) {
    const auto now = reader.status(&m_failure.error);
    if (!now) {
        return false;
    }
    m_failure.changed = now->kind != expected.kind || now->device != expected.device || now->inode != expected.inode ||
                        now->size != expected.size || now->modified_seconds != expected.modified_seconds ||
                        now->modified_nanoseconds != expected.modified_nanoseconds;
    return !m_failure.changed;
}

std::optional<HeadDigest> FileHasher::head(std::string_view path, const os::FileStatus& expected) {
    auto reader = open(path);
    if (!reader) {
        return std::nullopt;
    }
    HeadDigest result;
    std::size_t filled = 0;
    while (filled < head_bytes) {
        // A file as long as it was sized ends here; the check below catches
        // one that has grown since, so no read is spent on meeting its end.
        if (filled == expected.size) {
            result.whole_file = true;
            break;
        }
        auto count = reader->read(std::span(m_buffer).subspan(filled, head_bytes - filled), &m_failure.error);
        if (!count) {
            return std::nullopt;
        }
        if (*count == 0) {
            result.whole_file = true;
            break;
        }
        filled += *count;
    }
    if (!m_context->feed(std::span(m_buffer).first(filled)) || !m_context->finish(result.digest) ||
        !still_expected(*reader, expected)) {
        return std::nullopt;
    }
    return result;
}

std::optional<Digest> FileHasher::whole(std::string_view path, const os::FileStatus& expected) {
    auto reader = open(path);
    if (!reader) {
        return std::nullopt;
    }
    reader->expect_sequential_reads();
    for (;;) {
        auto count = reader->read(m_buffer, &m_failure.error);
        if (!count) {
            return std::nullopt;
        }
        if (*count == 0) {
            break;
        }
        if (!m_context->feed(std::span(m_buffer).first(*count))) {
            return std::nullopt;
        }
    }
    Digest digest{};
    if (!m_context->finish(digest) || !still_expected(*reader, expected)) {
        return std::nullopt;
    }
    return digest;
}

}  // namespace tws::scan

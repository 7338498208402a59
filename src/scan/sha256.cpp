#include "scan/sha256.hpp"

#include <span>

namespace tws::scan {

FileHasher::FileHasher(FolderHandles folders) : m_folders(folders), m_buffer(chunk_bytes) {}

FileHasher::~FileHasher() = default;

std::optional<os::FileReader> FileHasher::open(std::string_view path) {
    m_failure = Failure{};
    auto reader = m_folders == FolderHandles::shared
                      ? m_opener.open_regular(path, &m_failure.error)
                      : os::FileReader::open_regular(std::string(path), &m_failure.error);
    if (!reader || !m_sha256.begin()) {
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
    if (!m_sha256.feed(std::span(m_buffer).first(filled)) || !m_sha256.finish(result.digest) ||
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
        if (!m_sha256.feed(std::span(m_buffer).first(*count))) {
            return std::nullopt;
        }
    }
    Digest digest{};
    if (!m_sha256.finish(digest) || !still_expected(*reader, expected)) {
        return std::nullopt;
    }
    return digest;
}

}  // namespace tws::scan

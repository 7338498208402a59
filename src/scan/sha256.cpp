#include "scan/sha256.hpp"

#include "scan/progress.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace tws::scan {

FileHasher::FileHasher(FolderHandles folders) : m_folders(folders), m_buffer(chunk_bytes) {}

FileHasher::~FileHasher() = default;

// The scan's reads each end by comparing the handle's metadata with the
// regular file expected, and read at most one byte beyond its size: the
// look at the handle before reading is left out there.
Expected<os::FileReader> FileHasher::open_reader(std::string_view path) {
    return m_folders == FolderHandles::shared ? m_opener.open_checked_after(path)
                                              : os::FileReader::open_regular(std::string(path));
}

Expected<os::FileReader> FileHasher::open(std::string_view path) {
    auto reader = open_reader(path);
    if (!reader) {
        return reader;
    }
    if (const Status begun = m_sha256.begin(); !begun) {
        return begun.error();
    }
    return reader;
}

namespace {

// Files this large get the read-ahead of a sequential read; for smaller ones
// the default read-ahead already holds the whole file, and the hint would
// only cost a system call.
constexpr std::uint64_t hinted_size = std::uint64_t{1} << 20;

}  // namespace

// Read after the content, so a change while reading is caught as well.
Status FileHasher::still_expected(const os::FileReader& reader, const os::FileStatus& expected) {
    const auto now = reader.status();
    if (!now) {
        return now.error();
    }
    const bool changed = now->kind != expected.kind || now->device != expected.device || now->inode != expected.inode ||
                         now->size != expected.size || now->modified_seconds != expected.modified_seconds ||
                         now->modified_nanoseconds != expected.modified_nanoseconds;
    if (changed) {
        return Error{"the file changed while it was read", ErrorCondition::changed_meanwhile};
    }
    return Ok{};
}

Expected<HeadDigest> FileHasher::head(std::string_view path, const os::FileStatus& expected) {
    auto reader = open(path);
    if (!reader) {
        return reader.error();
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
        auto count = reader->read(std::span(m_buffer).subspan(filled, head_bytes - filled));
        if (!count) {
            return count.error();
        }
        if (*count == 0) {
            result.whole_file = true;
            break;
        }
        filled += *count;
    }
    if (const Status fed = m_sha256.feed(std::span(m_buffer).first(filled)); !fed) {
        return fed.error();
    }
    if (const Status finished = finish(*reader, expected, result.digest); !finished) {
        return finished.error();
    }
    return result;
}

// The digest of what was fed, then the check that it belongs to the file expected.
Status FileHasher::finish(const os::FileReader& reader, const os::FileStatus& expected, Digest& digest) {
    if (Status finished = m_sha256.finish(digest); !finished) {
        return finished;
    }
    return still_expected(reader, expected);
}

Expected<Digest> FileHasher::whole(std::string_view path, const os::FileStatus& expected) {
    auto reader = open(path);
    if (!reader) {
        return reader.error();
    }
    if (expected.size >= hinted_size) {
        reader->expect_sequential_reads();
    }
    // A file that grew since it was sized (or anything else put in its
    // place) is not read past the byte that shows it; the check below then
    // refuses it.
    const std::uint64_t limit = saturating_add(expected.size, 1);
    std::uint64_t total = 0;
    while (total < limit) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), limit - total));
        auto count = reader->read(std::span(m_buffer).first(want));
        if (!count) {
            return count.error();
        }
        if (*count == 0) {
            break;
        }
        total += *count;
        if (const Status fed = m_sha256.feed(std::span(m_buffer).first(*count)); !fed) {
            return fed.error();
        }
    }
    Digest digest{};
    if (const Status finished = finish(*reader, expected, digest); !finished) {
        return finished.error();
    }
    return digest;
}

namespace {

// Fills buffer from the reader up to its end or the end of the file (a
// regular file reads short only there, but a short read is not taken as the
// end); the bytes read, or the failure. Reads no further than `left`.
Expected<std::size_t> fill(os::FileReader& reader, std::span<std::byte> buffer, std::uint64_t& left) {
    buffer = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const auto count = reader.read(buffer.subspan(filled));
        if (!count) {
            return count.error();
        }
        if (*count == 0) {
            break;
        }
        filled += *count;
    }
    left -= filled;
    return filled;
}

}  // namespace

FileHasher::PairOutcome FileHasher::compare(std::string_view first, const os::FileStatus& first_expected,
                                            std::string_view second, const os::FileStatus& second_expected) {
    if (m_second_buffer.empty()) {
        m_second_buffer.resize(chunk_bytes);
    }
    const std::string_view paths[2] = {first, second};
    const os::FileStatus* expected[2] = {&first_expected, &second_expected};
    const std::span<std::byte> buffers[2] = {m_buffer, m_second_buffer};
    std::optional<os::FileReader> readers[2];
    PairOutcome outcome;
    auto& failures = outcome.failures;
    // As in whole(): one byte past the size shows a file that grew.
    std::uint64_t left[2] = {saturating_add(first_expected.size, 1), saturating_add(second_expected.size, 1)};
    for (int i = 0; i < 2; ++i) {
        auto reader = open_reader(paths[i]);
        if (reader) {
            readers[i].emplace(std::move(*reader));
            if (expected[i]->size >= hinted_size) {
                readers[i]->expect_sequential_reads();
            }
        } else {
            failures[i] = reader.error();
        }
    }
    const auto failed = [&](int i) { return failures[i].has_value(); };
    bool differ = false;
    bool ended[2] = {false, false};
    while (!(failed(0) || ended[0]) || !(failed(1) || ended[1])) {
        std::size_t counts[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            if (failed(i) || ended[i]) {
                continue;
            }
            const auto count = fill(*readers[i], buffers[i], left[i]);
            if (!count) {
                failures[i] = count.error();
            } else {
                counts[i] = *count;
                ended[i] = *count < buffers[i].size() || left[i] == 0;
            }
        }
        if (failed(0) || failed(1)) {
            continue;  // the other is read to its end, to meet its own failure if it has one
        }
        if (counts[0] != counts[1] || std::memcmp(buffers[0].data(), buffers[1].data(), counts[0]) != 0) {
            differ = true;
            break;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (failed(i)) {
            continue;
        }
        if (Status unchanged = still_expected(*readers[i], *expected[i]); !unchanged) {
            failures[i] = unchanged.error();
        }
    }
    outcome.same = !differ && !failed(0) && !failed(1);
    return outcome;
}

}  // namespace tws::scan

/*
 * Builds the text of a content security policy and the script hashes that go into it.
 * script_hash_source turns the exact bytes of a script into a quoted SHA-256 source; policy_text
 * joins the directives with "; " and appends the hashes of the page and of the shell to
 * script-src, which lets those inline scripts run.
 */
#include "shell/policy.hpp"

#include "base/glib_ptr.hpp"

#include <glib.h>

#include <memory>

namespace shell {

std::string policy_text(std::span<const PolicyDirective> directives,
                        std::span<const std::string_view> page_script_hashes,
                        std::span<const std::string> shell_script_hashes) {
    const auto append_hashes = [&](std::string& text) {
        for (const std::string_view hash : page_script_hashes) {
            text += ' ';
            text += hash;
        }
        for (const std::string& hash : shell_script_hashes) {
            text += ' ';
            text += hash;
        }
    };
    std::string text;
    bool had_script_src = false;
    for (const PolicyDirective& directive : directives) {
        if (!text.empty()) {
            text += "; ";
        }
        text += directive.name;
        for (const std::string& source : directive.sources) {
            text += ' ';
            text += source;
        }
        if (directive.name == "script-src") {
            had_script_src = true;
            append_hashes(text);
        }
    }
    // Without script-src a browser falls back to default-src, where the hashes are not listed, so
    // a directive is added for them. With no hashes either, the text stays as it is, possibly
    // empty.
    if (!had_script_src && (!page_script_hashes.empty() || !shell_script_hashes.empty())) {
        text += text.empty() ? "script-src 'self'" : "; script-src 'self'";
        append_hashes(text);
    }
    return text;
}

std::string script_hash_source(std::string_view script_text) {
    std::array<guint8, 32> digest{};
    // Holds the buffer's size going in and the digest's length coming out.
    gsize digest_size = digest.size();
    const std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                          &g_checksum_free);
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(script_text.data()),
                      static_cast<gssize>(script_text.size()));
    g_checksum_get_digest(checksum.get(), digest.data(), &digest_size);
    const tws::glib::GCharPtr base64(g_base64_encode(digest.data(), digest_size));
    return "'sha256-" + std::string(base64.get()) + "'";
}

}  // namespace shell

#pragma once
// Why an action left a file where it was, as a code the page acts on and as
// words the person reads. The words of each reason are made here only.

#include "base/error.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tws {

enum class Refusal : unsigned char {
    failed,  // the system failed, or the action could not go on: the message says why
    changed_since_scan,
    changed_during_move,
    not_a_file,
    already_there,
    kept_copy_gone,
    no_kept_copy,
    content_differs,
    content_unreadable,
    no_copy_to_link,
    link_target_gone,
    link_target_protected,
    link_content_differs,
    link_content_unreadable,
    other_file_system,
    too_many_links,
    no_clones,
    no_hard_links,
    protected_system,
    protected_repository,
    protected_chosen,
    restore_taken,
    restore_missing,
    restore_replaced,
    not_in_results,
    not_put_away,
};

namespace refusal_detail {

struct Words {
    Refusal reason;
    std::string_view code;
    // Empty for the reasons whose message is made where they arise.
    std::string_view text;
};

// In the order of the enum.
inline constexpr std::array<Words, 26> words{{
    {Refusal::failed, "failed", ""},
    {Refusal::changed_since_scan, "changed_since_scan", "changed since the scan"},
    {Refusal::changed_during_move, "changed_during_move", "changed during the move"},
    {Refusal::not_a_file, "not_a_file", "not a regular file"},
    {Refusal::already_there, "already_there", "already in the destination folder"},
    {Refusal::kept_copy_gone, "kept_copy_gone", "not removed: the copy you keep is gone or changed"},
    {Refusal::no_kept_copy, "no_kept_copy", "not removed: no copy of it would be kept"},
    {Refusal::content_differs, "content_differs", "not removed: its content differs from the copy you keep"},
    {Refusal::content_unreadable, "content_unreadable", "not removed: its content could not be read"},
    {Refusal::no_copy_to_link, "no_copy_to_link", "not linked: it names no copy you keep"},
    {Refusal::link_target_gone, "link_target_gone", "not linked: the copy you keep is gone or changed"},
    {Refusal::link_target_protected, "link_target_protected", "not linked: the copy you keep is protected"},
    {Refusal::link_content_differs, "link_content_differs", "not linked: its content differs from the copy you keep"},
    {Refusal::link_content_unreadable, "link_content_unreadable", "not linked: its content could not be read"},
    {Refusal::other_file_system, "other_file_system", "on another file system than the copy you keep"},
    {Refusal::too_many_links, "too_many_links", "too many links to the copy you keep"},
    {Refusal::no_clones, "no_clones", "this file system cannot make clones"},
    {Refusal::no_hard_links, "no_hard_links", "this file system cannot make hard links"},
    {Refusal::protected_system, "protected_system", "protected: part of the operating system"},
    {Refusal::protected_repository, "protected_repository", "protected: inside a version-control repository"},
    {Refusal::protected_chosen, "protected_chosen", "protected: in a folder you protect"},
    {Refusal::restore_taken, "restore_taken", "not restored: something else is at the original path now"},
    {Refusal::restore_missing, "restore_missing", "not restored: it is no longer where the action left it"},
    {Refusal::restore_replaced, "restore_replaced",
     "not restored: what is there is no longer the file the action left"},
    {Refusal::not_in_results, "not_in_results", "not in the current results list"},
    {Refusal::not_put_away, "not_put_away", "was not put away by an action since the last scan"},
}};

constexpr bool in_enum_order() {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (static_cast<std::size_t>(words.at(i).reason) != i) return false;
    }
    return true;
}
static_assert(in_enum_order() && words.back().reason == Refusal::not_put_away);

constexpr const Words& of(Refusal reason) { return words.at(static_cast<std::size_t>(reason)); }

}  // namespace refusal_detail

// The code an answer gives for the reason ("failed_codes").
constexpr std::string_view refusal_code(Refusal reason) { return refusal_detail::of(reason).code; }

// The reason in words; empty for failed, whose words come from the failure.
constexpr std::string_view refusal_text(Refusal reason) { return refusal_detail::of(reason).text; }

// The refusal as an Error: its words (or the message given, which says what
// happened next), with its code as the reason.
inline Error refused(Refusal why, std::string message) {
    return Error{std::move(message), ErrorCondition::other, 0, {}, refusal_code(why)};
}
inline Error refused(Refusal why) { return refused(why, std::string(refusal_text(why))); }

// The code an answer gives for a failed item: its refusal's, or "failed" for
// the system's failures and the action's own.
inline std::string_view failure_code(const Error& failure) {
    return failure.reason.empty() ? refusal_code(Refusal::failed) : failure.reason;
}

}  // namespace tws

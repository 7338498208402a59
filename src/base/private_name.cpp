/*
 * Makes and recognizes names of a prefix plus random characters; both functions use one character
 * set, so a made name passes the check given the same prefix and length.
 */
#include "base/private_name.hpp"

#include <random>

namespace tws {

std::string private_name(std::string_view prefix, std::size_t random_length) {
    // One generator per thread: seeded once from the system, never shared.
    static thread_local std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive, hence the minus one: 62 characters give indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, private_name_characters.size() - 1);
    std::string name;
    name.reserve(prefix.size() + random_length);
    name.append(prefix);
    for (std::size_t i = 0; i < random_length; ++i) name += private_name_characters[pick(generator)];
    return name;
}

bool is_private_name(std::string_view name, std::string_view prefix, std::size_t random_length) {
    if (!name.starts_with(prefix)) return false;
    const std::string_view suffix = name.substr(prefix.size());
    // With random_length 0, only the bare prefix matches.
    return suffix.size() == random_length && suffix.find_first_not_of(private_name_characters) == std::string::npos;
}

}  // namespace tws

#pragma once
// Private names: an entry made under a name nobody else picks, to be
// renamed or removed once it is complete. The random part keeps two
// processes (or two threads) from taking the same name, and a fixed prefix
// lets leftovers be recognized.

#include <cstddef>
#include <string>
#include <string_view>

namespace tws {

// The characters of a private name's random part.
inline constexpr std::string_view private_name_characters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The prefix, then `random_length` characters picked at random.
std::string private_name(std::string_view prefix, std::size_t random_length);

// Whether the name is the prefix and exactly `random_length` such characters.
bool is_private_name(std::string_view name, std::string_view prefix, std::size_t random_length);

}  // namespace tws

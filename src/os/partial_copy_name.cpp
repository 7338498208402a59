/*
 * Ties the maker and the test of partial copy names to one prefix and length, so they agree.
 */
#include "os/partial_copy_name.hpp"

#include "base/private_name.hpp"
#include "os/file_operations.hpp"

#include <cstddef>

namespace tws::os {

namespace {
// Changing this leaves partial copies from earlier runs unrecognised.
constexpr std::size_t partial_suffix_length = 6;
}  // namespace

bool is_partial_copy_name(std::string_view name) {
    return is_private_name(name, partial_copy_prefix, partial_suffix_length);
}

std::string random_partial_copy_name() { return private_name(partial_copy_prefix, partial_suffix_length); }

std::string random_held_name() { return private_name(held_entry_prefix, partial_suffix_length); }

}  // namespace tws::os

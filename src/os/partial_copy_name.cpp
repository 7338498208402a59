#include "os/partial_copy_name.hpp"

#include "os/file_operations.hpp"

#include <cstddef>
#include <random>

namespace tws::os {

namespace {

constexpr std::size_t partial_suffix_length = 6;
constexpr std::string_view name_characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

bool is_partial_copy_name(std::string_view name) {
    if (!name.starts_with(partial_copy_prefix)) return false;
    const std::string_view suffix = name.substr(partial_copy_prefix.size());
    return suffix.size() == partial_suffix_length && suffix.find_first_not_of(name_characters) == std::string::npos;
}

namespace {

std::string random_name(std::string_view prefix) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, name_characters.size() - 1);
    std::string name(prefix);
    for (std::size_t i = 0; i < partial_suffix_length; ++i) name += name_characters[pick(generator)];
    return name;
}

}  // namespace

std::string random_partial_copy_name() { return random_name(partial_copy_prefix); }

std::string random_held_name() { return random_name(held_entry_prefix); }

}  // namespace tws::os

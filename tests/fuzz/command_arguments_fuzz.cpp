// The arguments of every backend command, read from JSON text as
// twinsweep-cli reads them, then checked by each command's own reading step,
// which has no way to act on them: nothing on disk is read, changed or opened.

#include "base/json.hpp"
#include "host/command_registry.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto args = tws::parse_json_text(text);
    if (!args) {
        return 0;
    }
    for (const tws::Command& command : tws::commands()) {
        static_cast<void>(command.check(*args));
    }
    return 0;
}

// The page's messages: parsing them, then reading their arguments the way a
// service operation does. Any answer is fine; a crash, a leak or undefined
// behaviour is not.

#include "shell/message.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = shell::parse_call_message(text);
    if (!parsed) {
        return 0;
    }
    const shell::CallMessage* call = &*parsed;
    shell::ArgumentReader reader(call->args, call->name);
    std::string text_value;
    bool flag = false;
    double number = 0;
    std::vector<std::string> list;
    const tws::Json* object = nullptr;
    const tws::Json* array = nullptr;
    reader.string("path", text_value, false);
    reader.boolean("recursive", flag, false);
    reader.number("width", number, false);
    reader.string_list("paths", list, false);
    reader.object_or_null("options", object, false);
    reader.array("filters", array, false);
    static_cast<void>(reader.finish());
    return 0;
}

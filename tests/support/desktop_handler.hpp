#pragma once
// What the private default handler of desktop_test_main.cpp was given.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tws::test {

// The argument the handler received, once it has run ("" when it never
// did), and forgets it for the next call. The handler runs on its own: the
// command that started it does not wait for it.
inline std::string received_by_handler() {
    const std::filesystem::path opened = std::filesystem::path(std::getenv("TWINSWEEP_TEST_XDG")) / "opened-url";
    for (int waited = 0; waited < 100 && !std::filesystem::exists(opened); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(opened);
    std::ostringstream received;
    received << in.rdbuf();
    std::filesystem::remove(opened);
    return received.str();
}

}  // namespace tws::test

// For the tests that reach the desktop through GIO: the trash and the URL
// handler. GIO reads the XDG folders once per process, so they point into a
// private folder before any test runs: nothing reaches the user's own trash
// or browser.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// A handler for https and mailto addresses, plain text files and folders
// that writes the address it was given to <home>/opened-url.
void install_url_handler(const fs::path& home) {
    const fs::path script = home / "handler.sh";
    write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + (home / "opened.tmp").string() + "' && mv '" +
                           (home / "opened.tmp").string() + "' '" + (home / "opened-url").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    write_file(home / "data/applications/twinsweep-test-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\nExec=" + script.string() +
                   " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;text/plain;inode/directory;\n");
    write_file(home / "config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=twinsweep-test-browser.desktop\n"
               "x-scheme-handler/mailto=twinsweep-test-browser.desktop\n"
               "text/plain=twinsweep-test-browser.desktop\ninode/directory=twinsweep-test-browser.desktop\n");
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/twinsweep-test-xdg-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path home = pattern;
    setenv("TWINSWEEP_TEST_XDG", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    fs::create_directories(home / "data");
    install_url_handler(home);

    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return status;
}

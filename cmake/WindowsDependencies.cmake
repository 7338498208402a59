# What the Windows build takes from the build machine: the mingw-w64 runtime,
# the JSON library's headers (header-only, the same for every target) and
# GoogleTest compiled from Debian's source package for the target. GLib,
# OpenSSL, GTK and WebKit are not used there: src/os/windows/ calls the
# system's own services instead.
find_package(Threads REQUIRED)

# The host's JSON headers alone, in a folder of their own: the host's
# /usr/include must not reach the cross compiler.
find_path(TWINSWEEP_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${json_headers}")
file(CREATE_LINK "${TWINSWEEP_JSON_INCLUDE}/nlohmann" "${json_headers}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${json_headers}")

if(TWINSWEEP_BUILD_TESTS)
  set(TWINSWEEP_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian's googletest package)")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory("${TWINSWEEP_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest)  # newer GoogleTest sources name them already
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# Test programs (and the test discovery) run under wine64 in a private
# prefix of this build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
    "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh")

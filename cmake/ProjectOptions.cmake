# Language level, build type and the warning set shared by every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(TWINSWEEP_BUILD_TESTS "Build the tests" ${PROJECT_IS_TOP_LEVEL})
option(TWINSWEEP_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
# The fuzz targets need clang and the sanitizer build (make fuzz).
option(TWINSWEEP_BUILD_FUZZERS "Build the libFuzzer targets" OFF)

add_library(twinsweep_warnings INTERFACE)
target_compile_options(twinsweep_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(TWINSWEEP_WARNINGS_AS_ERRORS)
  target_compile_options(twinsweep_warnings INTERFACE -Werror)
endif()

# AddressSanitizer + UndefinedBehaviorSanitizer for every target that takes the
# shared options (make test builds the tests this way in a folder of its own).
option(TWINSWEEP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TWINSWEEP_SANITIZE)
  set(twinsweep_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # The fuzz targets share this build (clang only): the code they reach
  # carries libFuzzer's coverage hooks, so the engine compiles once for both.
  if(TWINSWEEP_BUILD_FUZZERS)
    list(APPEND twinsweep_sanitize_flags -fsanitize=fuzzer-no-link)
  endif()
  target_compile_options(twinsweep_warnings INTERFACE ${twinsweep_sanitize_flags})
  target_link_options(twinsweep_warnings INTERFACE ${twinsweep_sanitize_flags})
endif()

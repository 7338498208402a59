# Precompiled headers. The standard library, JSON and GoogleTest headers that
# nearly every source includes take longer to parse than most of the sources
# themselves; precompiled, each target parses them once. Sources still include
# what they use: clang-tidy reads them without the precompiled headers, and
# -DTWINSWEEP_PRECOMPILED_HEADERS=OFF builds them that way too. Making them
# costs about as much as compiling three sources, so only targets with many
# sources have them (the test programs share one set).
option(TWINSWEEP_PRECOMPILED_HEADERS "Precompile the headers most sources include" ON)

set(TWINSWEEP_COMMON_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <span> <string> <string_view> <thread> <utility> <vector>
  <nlohmann/json.hpp>)

# twinsweep_precompile_headers(target [extra headers...])
function(twinsweep_precompile_headers target)
  if(TWINSWEEP_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${TWINSWEEP_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()

# twinsweep_reuse_precompiled_headers(target from): the headers of `from`,
# which must be compiled with the same options.
function(twinsweep_reuse_precompiled_headers target from)
  if(TWINSWEEP_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# The embedded front-end: builds ui/ with `npm run build` (when ui/package.json
# exists, into the build folder) and turns its output into a C++ asset table with shell_embed.
#
#   twinsweep_embed_frontend(<target> <function-name>)
# adds the generated source to <target>; it defines
# `std::span<const shell::Asset> <function-name>()`.
#
# TWINSWEEP_FRONTEND_DIR embeds a ready folder instead (no npm run).

set(TWINSWEEP_FRONTEND_DIR "" CACHE PATH "Embed this folder instead of building ui/")

function(twinsweep_embed_frontend target function_name)
  set(ui_dir "${PROJECT_SOURCE_DIR}/ui")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${function_name}.cpp")
  if(TWINSWEEP_FRONTEND_DIR)
    set(dist "${TWINSWEEP_FRONTEND_DIR}")
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${dist}/*")
  elseif(EXISTS "${ui_dir}/package.json")
    # Built into this build folder, not ui/dist: two build folders building
    # at once must not write over each other's output.
    set(dist "${CMAKE_CURRENT_BINARY_DIR}/ui-dist")
    find_program(NPM npm REQUIRED)
    file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS
      "${ui_dir}/src/*" "${ui_dir}/public/*" "${PROJECT_SOURCE_DIR}/shell/js/src/*")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/frontend.stamp")
    # The build reads the application's version from TWINSWEEP_VERSION; this
    # file changes with the version, so a new version rebuilds the front-end.
    set(version_file "${CMAKE_CURRENT_BINARY_DIR}/frontend-version.txt")
    file(CONFIGURE OUTPUT "${version_file}" CONTENT "@PROJECT_VERSION@\n" @ONLY)
    add_custom_command(
      OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -E env "TWINSWEEP_VERSION=${PROJECT_VERSION}"
              "${NPM}" run build --silent -- --outDir "${dist}" --emptyOutDir
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      WORKING_DIRECTORY "${ui_dir}"
      DEPENDS ${ui_sources} "${ui_dir}/index.html" "${ui_dir}/splash.html" "${ui_dir}/package.json"
              "${ui_dir}/package-lock.json" "${ui_dir}/tsconfig.json"
              "${ui_dir}/vite.config.ts" "${version_file}"
      COMMENT "Building the front-end (npm run build)"
      VERBATIM)
    set(inputs "${stamp}")
  else()
    message(FATAL_ERROR "No front-end: ui/package.json is missing and TWINSWEEP_FRONTEND_DIR is not set")
  endif()
  add_custom_command(
    OUTPUT "${generated}"
    COMMAND shell_embed "${dist}" "${generated}" "${function_name}"
    DEPENDS shell_embed ${inputs}
    COMMENT "Embedding the front-end from ${dist}"
    VERBATIM)
  target_sources(${target} PRIVATE "${generated}")
endfunction()

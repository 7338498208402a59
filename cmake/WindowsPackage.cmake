# The Windows command line as people get it: twinsweep-cli.exe with the
# product icon and the version record compiled in (windres), zipped with a
# short README as twinsweep-cli-<version>-win64.zip in the build folder.

enable_language(RC)

# Made by the Linux build (src/host, twinsweep_make_ico), which has the SVG
# renderer; make windows passes it.
set(TWINSWEEP_WINDOWS_ICON "" CACHE FILEPATH "The product icon as a .ico file")
if(NOT EXISTS "${TWINSWEEP_WINDOWS_ICON}")
  message(FATAL_ERROR "TWINSWEEP_WINDOWS_ICON must name the product icon (.ico), made by the Linux build as "
                      "src/host/icons/com.corvane.twinsweep.ico: build that first, as make windows does")
endif()

set(windows_dir "${CMAKE_CURRENT_BINARY_DIR}/windows")
configure_file("${PROJECT_SOURCE_DIR}/packaging/twinsweep-cli.rc.in" "${windows_dir}/twinsweep-cli.rc" @ONLY)
target_sources(twinsweep-cli PRIVATE "${windows_dir}/twinsweep-cli.rc")
set_property(SOURCE "${windows_dir}/twinsweep-cli.rc" APPEND PROPERTY OBJECT_DEPENDS "${TWINSWEEP_WINDOWS_ICON}")

# Windows' editors expect CRLF line ends.
configure_file("${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in" "${windows_dir}/zip/README.txt" @ONLY
               NEWLINE_STYLE CRLF)
set(zip "${CMAKE_CURRENT_BINARY_DIR}/twinsweep-cli-${PROJECT_VERSION}-win64.zip")
add_custom_command(
  OUTPUT "${zip}"
  COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:twinsweep-cli>" "${windows_dir}/zip/twinsweep-cli.exe"
  COMMAND "${CMAKE_STRIP}" "${windows_dir}/zip/twinsweep-cli.exe"
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${zip}"
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip twinsweep-cli.exe README.txt
  WORKING_DIRECTORY "${windows_dir}/zip"
  DEPENDS twinsweep-cli "${windows_dir}/zip/README.txt"
  VERBATIM)
add_custom_target(twinsweep_cli_zip ALL DEPENDS "${zip}")

# The Debian package (make package): CPack's DEB generator over the install
# rules, with Depends computed by dpkg-shlibdeps from the installed binaries
# and the documentation Debian expects in /usr/share/doc/twinsweep.

set(doc_dir "share/doc/${PROJECT_NAME}")
set(packaging_dir "${CMAKE_CURRENT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${packaging_dir}")

# The changelog, compressed as Debian's tools do: best ratio, no name or time
# stamp in the header, so the same sources give the same bytes.
find_program(GZIP gzip REQUIRED)
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${packaging_dir}/changelog" @ONLY)
add_custom_command(
  OUTPUT "${packaging_dir}/changelog.gz"
  COMMAND "${GZIP}" -9 -n -c "${packaging_dir}/changelog" > "${packaging_dir}/changelog.gz"
  DEPENDS "${packaging_dir}/changelog"
  VERBATIM)

# The manual pages, compressed the same way.
set(manual_pages)
foreach(page twinsweep.1 twinsweep-cli.1)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/${page}" "${packaging_dir}/${page}" @ONLY)
  add_custom_command(
    OUTPUT "${packaging_dir}/${page}.gz"
    COMMAND "${GZIP}" -9 -n -c "${packaging_dir}/${page}" > "${packaging_dir}/${page}.gz"
    DEPENDS "${packaging_dir}/${page}"
    VERBATIM)
  list(APPEND manual_pages "${packaging_dir}/${page}.gz")
endforeach()
install(FILES ${manual_pages} DESTINATION share/man/man1)

# The copyright file names the npm packages compiled into the embedded
# front-end, read from ui/node_modules.
find_program(NODE node REQUIRED)
add_custom_command(
  OUTPUT "${packaging_dir}/copyright"
  COMMAND "${NODE}" "${PROJECT_SOURCE_DIR}/packaging/copyright.mjs" "${PROJECT_SOURCE_DIR}/ui"
          "${packaging_dir}/copyright"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/copyright.mjs" "${PROJECT_SOURCE_DIR}/ui/package-lock.json"
  VERBATIM)
add_custom_target(twinsweep_package_docs ALL
  DEPENDS "${packaging_dir}/changelog.gz" "${packaging_dir}/copyright" ${manual_pages})
install(FILES "${packaging_dir}/changelog.gz" "${packaging_dir}/copyright" DESTINATION "${doc_dir}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvane Software Ltd.")
set(CPACK_PACKAGE_CONTACT "Corvane Software Ltd. <support@corvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "duplicate file finder for the desktop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane Twinsweep finds duplicate files below the folders, files or drives
you give it, by name and size (quick scan) or by content (SHA-256), and
moves the surplus copies to the trash, deletes them or moves them into a
folder. Every file is checked again before it is touched. The list of
duplicates can be saved as a CSV or PDF report.
.
The package holds the desktop application (GTK and WebKitGTK) and
twinsweep-cli, the same scan engine and commands without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://twinsweep.corvane.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

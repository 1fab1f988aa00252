# The installed tree, and the Debian package and tarball made of it with
# `cpack -G DEB` and `cpack -G TGZ`:
#   bin/faprobe
#   share/man/man1/faprobe.1.gz
#   share/doc/faprobe/README.md, LICENSE, copyright, changelog.gz
#   share/lintian/overrides/faprobe
# `cmake --install` puts it under CMAKE_INSTALL_PREFIX (/usr/local unless
# told otherwise); both packages put it under /usr, and add the service's
# files at the places the system reads them (the component "service"):
#   /lib/systemd/system/faprobe.service, faprobe.timer (FAPROBE_SYSTEMD_UNIT_DIR)
#   /etc/default/faprobe           the service's drives and command line
#   /etc/logrotate.d/faprobe       the service's log turned over weekly
include(GNUInstallDirs)

install(TARGETS faprobe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page and the change log, compressed as man and Debian expect
# them; -n leaves the name and time out of the gzip header, so the same text
# gives the same bytes.
find_program(FAPROBE_GZIP gzip REQUIRED)
set(faprobe_doc_dir ${CMAKE_BINARY_DIR}/doc)
function(faprobe_gzipped source)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${faprobe_doc_dir}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${faprobe_doc_dir}/${name}
    COMMAND ${FAPROBE_GZIP} -9nf ${faprobe_doc_dir}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()
faprobe_gzipped(doc/faprobe.1)
faprobe_gzipped(doc/changelog)
add_custom_target(faprobe_compressed_docs ALL
  DEPENDS ${faprobe_doc_dir}/faprobe.1.gz ${faprobe_doc_dir}/changelog.gz)
install(FILES ${faprobe_doc_dir}/faprobe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The change log names the version it describes last; a package of another
# version would carry a log that does not describe it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/doc/changelog faprobe_changelog_top LIMIT_COUNT 1)
if(NOT faprobe_changelog_top MATCHES "^faprobe \\(${FAPROBE_VERSION_TEXT}\\) ")
  message(FATAL_ERROR "doc/changelog begins with '${faprobe_changelog_top}': give version "
                      "${FAPROBE_VERSION_TEXT} an entry at its top")
endif()

# Debian wants the licence in a copyright file of its own format beside the
# other documents; it is made from LICENSE, so the two never differ.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE faprobe_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" faprobe_holder_line "${faprobe_licence}")
set(faprobe_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\nCopyright [^\n]*\n\n" "" faprobe_licence_terms "${faprobe_licence}")
string(STRIP "${faprobe_licence_terms}" faprobe_licence_terms)
string(REPLACE "\n\n" "\n.\n" faprobe_licence_terms "${faprobe_licence_terms}")
string(REPLACE "\n" "\n " faprobe_licence_terms "${faprobe_licence_terms}")
file(WRITE ${faprobe_doc_dir}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: FAPROBE\n"
  "\n"
  "Files: *\n"
  "Copyright: ${faprobe_holder}\n"
  "License: Expat\n"
  " ${faprobe_licence_terms}\n")

install(FILES README.md LICENSE ${faprobe_doc_dir}/copyright ${faprobe_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME faprobe)

# The service's files go only into the packages: their unit names
# /usr/bin/faprobe, the packages' program, and /etc is the system's, not the
# install prefix's. So `cmake --install` leaves the component out, and cpack
# installs it with the rest. The units go where this system's systemd looks
# for a package's units (Debian 12: /lib/systemd/system).
set(faprobe_unit_dir /lib/systemd/system)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_get_variable(faprobe_systemd_unit_dir systemd systemdsystemunitdir)
  if(faprobe_systemd_unit_dir)
    set(faprobe_unit_dir ${faprobe_systemd_unit_dir})
  endif()
endif()
set(FAPROBE_SYSTEMD_UNIT_DIR ${faprobe_unit_dir} CACHE PATH
    "Where the packages install the systemd units")
install(FILES doc/examples/faprobe.service doc/examples/faprobe.timer
        DESTINATION ${FAPROBE_SYSTEMD_UNIT_DIR} COMPONENT service EXCLUDE_FROM_ALL)
install(FILES doc/examples/faprobe.default DESTINATION /etc/default RENAME faprobe
        COMPONENT service EXCLUDE_FROM_ALL)
install(FILES doc/examples/faprobe.logrotate DESTINATION /etc/logrotate.d RENAME faprobe
        COMPONENT service EXCLUDE_FROM_ALL)

# The manual page renders without a warning, names the program's version and
# keeps its sections, where
# groff is there to render it.
if(BUILD_TESTING)
  find_program(FAPROBE_GROFF groff)
  if(FAPROBE_GROFF)
    add_test(NAME man_page COMMAND bash ${CMAKE_SOURCE_DIR}/doc/man_page_test.sh
                                   ${CMAKE_SOURCE_DIR}/doc/faprobe.1 ${FAPROBE_GROFF}
                                   ${FAPROBE_VERSION_TEXT})
    # The same page as the Windows zip has it (doc/windows_page.sh).
    add_test(NAME windows_manual_page
             COMMAND bash ${CMAKE_SOURCE_DIR}/doc/windows_page_test.sh ${FAPROBE_GROFF}
                     ${CMAKE_SOURCE_DIR}/doc/faprobe.1)
  else()
    message(STATUS "No groff: the manual page is not checked")
  endif()
endif()

# Packages.
set(FAPROBE_PACKAGE_MAINTAINER "FAPROBE developers <faprobe@example.org>"
    CACHE STRING "The Maintainer line of the Debian package")
set(CPACK_PACKAGE_NAME faprobe)
# The version the program shows, release letter and all.
set(CPACK_PACKAGE_VERSION ${FAPROBE_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "the FAPROBE developers")
set(CPACK_PACKAGE_CONTACT "${FAPROBE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check the file areas of a ZORV bulletin board against the disk")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
# Each package holds both components in one: the program's files (the
# default component, Unspecified) and the service's. cpack installs them
# with DESTDIR set to its staging tree: the program's files go under
# CPACK_INSTALL_PREFIX, /usr, and the service's absolute places (/etc, the
# unit directory) under the staging tree too, never onto the building
# machine. A file installed under another component would be left out.
set(CPACK_COMPONENTS_ALL Unspecified service)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_generator.cmake)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The files under /etc are the sysop's to edit: dpkg keeps their edits on an
# upgrade and removes them on a purge. The maintainer scripts stop the timer
# on removal and remove, on a purge, what the service made (its log, the
# timer's stamp, the links that enabling the timer made) and nothing else.
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "/etc/default/faprobe\n/etc/logrotate.d/faprobe\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/debian/conffiles ${CMAKE_SOURCE_DIR}/cmake/debian/postinst
    ${CMAKE_SOURCE_DIR}/cmake/debian/prerm ${CMAKE_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "For every file that a chosen file area of a ZORV bulletin-board system\n"
  "offers, FAPROBE looks the file up on disk and writes the outcome back into\n"
  "the area database: found or missing, and on request the size and the date\n"
  "and time of the file. It works on the board's DOS files as they are, with\n"
  "each DOS drive letter mapped to a host directory, shows one line per file\n"
  "and ends with a summary; it can run unattended from cron or systemd.")

include(CPack)

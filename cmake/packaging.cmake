# Installation and the Debian package.
#
#   cmake --install BUILD [--prefix DIR]   quibo, its man page and the examples
#   cpack --config BUILD/CPackConfig.cmake -G DEB
#
# The package installs under /usr: bin/quibo, share/man/man1/quibo.1.gz and
# share/doc/quibo/ (copyright and the examples: an annotated configuration, a
# crontab line, a systemd service and timer). Its library dependencies (ncurses)
# are found by dpkg-shlibdeps from the binary, so dpkg-dev must be installed.

include(GNUInstallDirs)

set(QUIBO_PACKAGE_MAINTAINER "The QUIBO developers <quibo@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS quibo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The man page goes in compressed, as Debian keeps its man pages; -n leaves the
# name and time out of the gzip header so the file is the same on every build.
set(QUIBO_MAN_SOURCE ${CMAKE_SOURCE_DIR}/docs/quibo.1)
set(QUIBO_MAN_GZ ${CMAKE_BINARY_DIR}/quibo.1.gz)
add_custom_command(
  OUTPUT ${QUIBO_MAN_GZ}
  COMMAND gzip -9 -n -c ${QUIBO_MAN_SOURCE} > ${QUIBO_MAN_GZ}
  DEPENDS ${QUIBO_MAN_SOURCE}
  COMMENT "Compressing the man page"
  VERBATIM)
add_custom_target(quibo_man ALL DEPENDS ${QUIBO_MAN_GZ})
install(FILES ${QUIBO_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quibo
        RENAME copyright)
install(FILES
          ${CMAKE_SOURCE_DIR}/docs/examples/quibo.cfg
          ${CMAKE_SOURCE_DIR}/docs/examples/crontab
          ${CMAKE_SOURCE_DIR}/docs/examples/quibo.service
          ${CMAKE_SOURCE_DIR}/docs/examples/quibo.timer
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quibo/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quibo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUIBO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "download counts, DIR file tags and a HOT FILES bulletin for PCBoard")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUIBO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cron)
# The long description, below the summary line; CPack indents its lines and
# writes an empty line as " ." in the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "QUIBO is a nightly batch utility for sysops of PCBoard bulletin-board
systems whose files lie on a Linux disk (the board itself usually runs under
a DOS emulator). It counts the downloads in the board's DOWNLOAD.TXT, keeps
them in a database file, tags every listed file in the conferences' DIR files
with its download count, writes a HOT FILES bulletin in the board's colour
codes and records its run in the caller log.

It runs from cron or a systemd timer with a short plain log, or by hand on
a full-screen 80x25 colour display, and ends with an exit code a script can
test. DOS paths in the board's files are mapped to Linux folders through
QUIBO_DRIVE_C and the like.")

include(CPack)

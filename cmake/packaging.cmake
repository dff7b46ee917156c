# Installation and the Debian package.
#
#   cmake --install BUILD [--prefix DIR]   quibo, its man page and the examples
#   cpack --config BUILD/CPackConfig.cmake -G DEB
#
# The package installs under /usr: bin/quibo, share/man/man1/quibo.1.gz and
# share/doc/quibo/ (copyright, changelog.Debian.gz and the examples: an
# annotated configuration, a crontab line, a systemd service and timer). Its
# library dependencies (ncurses) are found by dpkg-shlibdeps from the binary,
# so dpkg-dev must be installed.

include(GNUInstallDirs)

set(QUIBO_PACKAGE_MAINTAINER "The QUIBO developers <quibo@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

install(TARGETS quibo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compiler's .comment
# section, as Debian's own stripping does.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quibo\")
    endif()")
endif()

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

set(QUIBO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quibo)

# The copyright file in Debian's machine-readable format, its licence text
# taken from LICENSE (the MIT licence is "Expat" in Debian's names).
file(READ ${CMAKE_SOURCE_DIR}/LICENSE QUIBO_LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" QUIBO_COPYRIGHT_LINE "${QUIBO_LICENSE}")
set(QUIBO_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" QUIBO_LICENSE_TEXT "${QUIBO_LICENSE}")
string(STRIP "${QUIBO_LICENSE_TEXT}" QUIBO_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" QUIBO_LICENSE_TEXT "${QUIBO_LICENSE_TEXT}")
string(REPLACE "\n" "\n " QUIBO_LICENSE_TEXT " ${QUIBO_LICENSE_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${QUIBO_DOC_DIR})

# The package's changelog, compressed as Debian installs it (when configuring:
# an edit of it configures again). Its newest entry must name the version
# being packaged.
set(QUIBO_DEBIAN_REVISION 2)
set(QUIBO_CHANGELOG_SOURCE ${CMAKE_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${QUIBO_CHANGELOG_SOURCE} QUIBO_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT QUIBO_CHANGELOG_HEAD MATCHES "^quibo \\(${PROJECT_VERSION}-${QUIBO_DEBIAN_REVISION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog does not start with an entry for "
                      "${PROJECT_VERSION}-${QUIBO_DEBIAN_REVISION}: ${QUIBO_CHANGELOG_HEAD}")
endif()
set(QUIBO_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUIBO_CHANGELOG_SOURCE})
execute_process(COMMAND gzip -9 -n -c ${QUIBO_CHANGELOG_SOURCE}
                OUTPUT_FILE ${QUIBO_CHANGELOG_GZ}
                RESULT_VARIABLE QUIBO_GZIP_RESULT)
if(NOT QUIBO_GZIP_RESULT EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${QUIBO_CHANGELOG_SOURCE}")
endif()
install(FILES ${QUIBO_CHANGELOG_GZ} DESTINATION ${QUIBO_DOC_DIR})

# The examples. The crontab line and the service call quibo where this install
# puts it, so they are made from their templates when installing, with the
# prefix of that install (/usr for the package, /usr/local by default).
install(FILES
          ${CMAKE_SOURCE_DIR}/docs/examples/quibo.cfg
          ${CMAKE_SOURCE_DIR}/docs/examples/quibo.timer
        DESTINATION ${QUIBO_DOC_DIR}/examples)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(QUIBO_BINDIR_AT_INSTALL "${CMAKE_INSTALL_BINDIR}")
else()
  set(QUIBO_BINDIR_AT_INSTALL "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
foreach(example crontab quibo.service)
  install(CODE "
    set(QUIBO_BINDIR \"${QUIBO_BINDIR_AT_INSTALL}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/docs/examples/${example}.in\"
                   \"${CMAKE_BINARY_DIR}/examples/${example}\" @ONLY)")
  install(FILES ${CMAKE_BINARY_DIR}/examples/${example} DESTINATION ${QUIBO_DOC_DIR}/examples)
endforeach()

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
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUIBO_DEBIAN_REVISION})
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

# The Debian package: `cpack -G DEB` in a build folder gives
# zandrel_<version>_<arch>.deb with what `cmake --install` installs. Its
# library dependencies come from dpkg-shlibdeps (package dpkg-dev). It passes
# lintian without errors (tools/package-test.sh runs it): a copyright file and
# a changelog in /usr/share/doc/zandrel, a compressed manual page, a stripped
# executable without .comment section, built hardened (cmake/Hardening.cmake).

# Who maintains the package: -DZANDREL_MAINTAINER="Name <address>"; by
# default the packager's DEBFULLNAME and DEBEMAIL, as Debian's tools take them.
if(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  if("$ENV{DEBFULLNAME}" STREQUAL "")
    set(maintainer "Zandrel developers <$ENV{DEBEMAIL}>")
  endif()
else()
  set(maintainer "Zandrel developers <maintainers@zandrel.invalid>")
endif()
set(ZANDREL_MAINTAINER "${maintainer}" CACHE STRING "Maintainer of the Debian package: Name <address>")
if(NOT ZANDREL_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "ZANDREL_MAINTAINER is \"${ZANDREL_MAINTAINER}\": it must be a name and a mail "
                      "address with a domain, as in \"Jane Doe <jane@example.org>\"")
endif()

# The changelog's one entry: this version, on its release day.
execute_process(COMMAND env LC_ALL=C date -u -R -d "${ZANDREL_RELEASE_DATE}"
                OUTPUT_VARIABLE ZANDREL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
                OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "Zandrel developers")
set(CPACK_PACKAGE_CONTACT "${ZANDREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal for two serial lines side by side")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop terminal for two serial (RS-232) lines at once, for an engineer\n\
who watches and drives two devices side by side. Each channel half has its\n\
own port and line settings, connect, RTS and DTR buttons, LEDs for the\n\
connection, CTS, DSR and received breaks, a receive display in ASCII, HEX or\n\
both, and a transmit field that sends every typed character at once; Ctrl\n\
with two hexadecimal digits sends any byte. Named sessions keep the settings\n\
of both channels, and received data can be printed.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The display fonts: metric-compatible stand-ins for Courier New and Arial.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")
set(CPACK_STRIP_FILES ON)
include(CPack)

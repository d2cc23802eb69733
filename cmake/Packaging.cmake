# The Debian package: `cpack -G DEB` in a build folder gives
# zandrel_<version>_<arch>.deb with what `cmake --install` installs. Its
# library dependencies come from dpkg-shlibdeps (package dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "Zandrel developers")
set(CPACK_PACKAGE_CONTACT "Zandrel developers <zandrel@localhost>")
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

# The hardening a Debian package is built with (dpkg-buildflags with
# hardening=+all): stack protection, fortified libc calls (where the code is
# optimised; glibc's checks need it), a read-only relocation table bound at
# start-up (relro, bindnow) and a position-independent executable. The
# sanitizer and fuzz builds instrument the code themselves and go without.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
if(NOT ZANDREL_SANITIZE AND NOT ZANDREL_TSAN AND NOT ZANDREL_FUZZ)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

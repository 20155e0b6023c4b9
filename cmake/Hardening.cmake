# The hardening Debian builds its packages with (what `dpkg-buildflags` gives with
# hardening=+all): fortified libc calls, a strong stack protector, format strings checked, PIE,
# and a read-only relocation table bound at start (RELRO, BIND_NOW). On by default, so the
# default build and the package are the same programs. Not in the sanitized and fuzzing builds,
# whose run-time checks the fortified calls would get in the way of, nor in the browser build.
option(VARNOK52_HARDENING "Build with Debian's hardening flags" ON)
set(VARNOK52_HARDENED OFF)  # whether this build's programs are (the package test checks them)
if(VARNOK52_HARDENING AND NOT VARNOK52_SANITIZE AND NOT VARNOK52_FUZZ AND NOT EMSCRIPTEN)
  set(VARNOK52_HARDENED ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Fortifying needs the optimiser (glibc warns without it), so not in a Debug build.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

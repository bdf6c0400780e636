# The linker. The application library and some forty test executables are linked on every fresh
# build, and each test executable again whenever the library changes; lld does that in a fraction of
# ld.bfd's time. AUTO takes lld when the compiler can use it, else the toolchain's default.
set(TILLORA_LINKER AUTO CACHE STRING "Linker: AUTO (lld when usable), lld, gold or default")
set_property(CACHE TILLORA_LINKER PROPERTY STRINGS AUTO lld gold default)

if(TILLORA_LINKER STREQUAL "AUTO")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TILLORA_HAVE_LLD)
  if(TILLORA_HAVE_LLD)
    set(_tillora_linker lld)
  else()
    set(_tillora_linker default)
  endif()
elseif(TILLORA_LINKER MATCHES "^(lld|gold|default)$")
  set(_tillora_linker ${TILLORA_LINKER})
else()
  message(FATAL_ERROR "TILLORA_LINKER must be AUTO, lld, gold or default")
endif()
if(NOT _tillora_linker STREQUAL "default")
  add_link_options(-fuse-ld=${_tillora_linker})
endif()
message(STATUS "Linker: ${_tillora_linker}")

# A library is recorded as needed only when something of it is used. Debian's g++ links that way by
# default, clang++ does not: a clang build's application library named Qt Multimedia (with the sound
# server's client and a dozen codecs), the HTTP server, SVG and OpenGL libraries that none of its code
# calls, and every start mapped and relocated them before the first frame.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU" AND NOT APPLE)
  add_link_options(LINKER:--as-needed)
endif()

# The start-up's code and constants lie scattered over the application library's megabytes, and the
# kernel maps 64 KB around every page touched: each touch costs a fault and sixteen pages of memory.
# Optimised builds linked by lld give every function and constant a section of its own, so the library
# can be laid out with what the start-up touches together, in the order src/app_startup.<compiler>.order
# lists for the compiler that builds (scripts/startup-order writes it from a build of that compiler; a name no longer in the library is skipped, so a stale order costs
# speed, never the build). Debug builds compile and link as before. Weigh it with tillora_bench_ui
# --compare libs=<a folder holding a libapp.so built without it>.
option(TILLORA_STARTUP_ORDER "Optimised builds with lld: the start-up's code and constants placed together" ON)
if(TILLORA_STARTUP_ORDER AND _tillora_linker STREQUAL "lld")
  set(_tillora_startup_order TRUE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-ffunction-sections;-fdata-sections>")
else()
  set(_tillora_startup_order FALSE)
endif()

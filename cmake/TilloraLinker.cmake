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

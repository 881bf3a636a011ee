# libmpg123 as the imported target Mpg123::Mpg123: Debian's libmpg123-dev
# natively, the static library scripts/setup.sh cross-builds for Windows.
if(AX_WINDOWS)
  set(_mpg123_prefix "${AX_DEPS_DIR}/mpg123-mingw")
  set(MPG123_INCLUDE_DIR "${_mpg123_prefix}/include")
  set(MPG123_LIBRARY "${_mpg123_prefix}/lib/libmpg123.a")
  if(NOT EXISTS "${MPG123_INCLUDE_DIR}/mpg123.h" OR NOT EXISTS "${MPG123_LIBRARY}")
    message(FATAL_ERROR "libmpg123 for Windows not found under ${_mpg123_prefix}: run scripts/setup.sh")
  endif()
  add_library(Mpg123::Mpg123 STATIC IMPORTED)
  set_target_properties(Mpg123::Mpg123 PROPERTIES IMPORTED_LOCATION "${MPG123_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MPG123_INCLUDE_DIR}" INTERFACE_LINK_LIBRARIES shlwapi)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET GLOBAL libmpg123)
  add_library(Mpg123::Mpg123 ALIAS PkgConfig::MPG123)
endif()

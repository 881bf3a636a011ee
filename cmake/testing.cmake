# GoogleTest is built from Debian's sources in both trees, so the native and the
# Windows test programs use the same framework.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# One CTest test per program: under Wine every process start costs, so a program
# runs all its cases in one go. Windows programs run through the emulator.
function(ax_add_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# A build path as Windows programs under Wine see it.
function(ax_windows_path var path)
  string(REPLACE "/" "\\\\" path "Z:${path}")
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

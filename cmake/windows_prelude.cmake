# The Windows build's setting-up, before the libraries: SDL2, libpng, ENet and libsodium as
# scripts/windows.sh built them for Windows (static, so the programs need no DLLs), and the
# header-only libraries (CLI11, JSON, TOML) from the build machine, each folder on its own: the
# build machine's /usr/include whole would shadow the cross compiler's C library headers.
find_package(SDL2 REQUIRED CONFIG)
find_package(PNG REQUIRED)

set(zm_host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${zm_host_include})
foreach(lib CLI11:CLI:CLI/CLI.hpp nlohmann_json:nlohmann:nlohmann/json.hpp tomlplusplus:toml++:toml++/toml.h)
  string(REPLACE ":" ";" lib ${lib})
  list(GET lib 0 name)
  list(GET lib 1 folder)
  list(GET lib 2 header)
  find_path(ZM_HOST_${name}_INCLUDE ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ZM_HOST_${name}_INCLUDE)
    message(FATAL_ERROR "${header} not found in /usr/include (scripts/setup.sh --windows installs it)")
  endif()
  file(CREATE_LINK ${ZM_HOST_${name}_INCLUDE}/${folder} ${zm_host_include}/${folder} SYMBOLIC)
  add_library(${name}::${name} INTERFACE IMPORTED)
  target_include_directories(${name}::${name} SYSTEM INTERFACE ${zm_host_include})
endforeach()
# Debian builds TOML++ as a shared library; here it is the headers alone.
target_compile_definitions(tomlplusplus::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)

# The C and C++ run-time and the threads linked in: the programs are single files.
add_link_options(-static $<$<CONFIG:Release>:-s>)
# Unicode Windows interfaces throughout, and no min and max macros from windows.h.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The POSIX scratch folders of the tests (mkdtemp), read before every source.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/windows_compat/zm_windows_compat.h")
# What the tests of the Windows build leave out: the table shared between users, by links and
# by file modes, which Windows has not (its concurrent saves are tested on the real program);
# and the tests of the POSIX ways of reading and writing whole files, made of named pipes,
# descriptor limits and fsync (the Windows ways are tried on the real program).
set(ZM_WINDOWS_SKIPPED_TESTS ${CMAKE_SOURCE_DIR}/tests/scores/shared_table_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/plain_file_test.cpp ${CMAKE_SOURCE_DIR}/tests/platform/whole_file_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/settings/settings_file_test.cpp)

# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads, so std::thread and
# std::mutex work), against the libraries scripts/windows.sh builds into ZM_WINDOWS_LIBS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(zm_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zm_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${zm_host}-g++-posix)
set(CMAKE_RC_COMPILER ${zm_host}-windres)
set(CMAKE_AR ${zm_host}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${zm_host}-ranlib CACHE FILEPATH "")

if(NOT ZM_WINDOWS_LIBS)
  if(DEFINED ENV{ZM_WINDOWS_LIBS})
    set(ZM_WINDOWS_LIBS $ENV{ZM_WINDOWS_LIBS})
  else()
    set(ZM_WINDOWS_LIBS /var/cache/zorblemunk/windows/libs)
  endif()
endif()
set(ZM_WINDOWS_LIBS ${ZM_WINDOWS_LIBS} CACHE PATH "The Windows libraries scripts/windows.sh built")

# Libraries and headers from the cross compiler's own tree (zlib) and the built ones only; the
# build machine's programs (pkg-config, the tools) from its own.
set(CMAKE_FIND_ROOT_PATH /usr/${zm_host} ${ZM_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)
set(ENV{PKG_CONFIG_LIBDIR} ${ZM_WINDOWS_LIBS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The build's own programs (the font's converter, the icon's painter, the tests) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)

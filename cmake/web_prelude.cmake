# The browser build's setting-up, before the libraries: exceptions (the program ends by
# throwing from any depth) and the JSON header from the build machine, on its own.
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/web_compat/zm_web_compat.h")
add_link_options(-fexceptions)

# nlohmann_json is a single header; the host's /usr/include cannot go on the include path
# whole (its C library headers would shadow Emscripten's), so only its folder is linked in.
find_path(ZM_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZM_HOST_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(zm_json_dir ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${zm_json_dir})
file(CREATE_LINK ${ZM_HOST_JSON_INCLUDE}/nlohmann ${zm_json_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${zm_json_dir})

# The page writes its PNGs itself (script mode's shots); the PNG file writer, for the window's
# screenshots and the icons, has no part here.
set(ZM_SKIPPED_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/display/png_file.cpp)
add_library(PNG::PNG INTERFACE IMPORTED)

# The browser build: the game with the web platform, linked to zorblemunk.js + .wasm, the
# speaker's synthesis as its own small module for the audio thread, and the page around them
# with its manifest, icons and service worker, all in ZM_WEB_SITE (the folder a static web
# server serves).
set(ZM_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Folder of the built web page")

# Emscripten's defaults move between releases (Debian 12's 3.1.6 gives a stack of 5 MiB,
# releases from 3.1.27 on, Debian 13's 3.1.69 among them, 64 KiB, too little for the game), so
# each program names the memory it is built for, and every release builds the same. The stack's
# setting is called STACK_SIZE from 3.1.25 on, TOTAL_STACK before.
if(EMSCRIPTEN_VERSION VERSION_LESS 3.1.25)
  set(zm_stack_setting TOTAL_STACK)
else()
  set(zm_stack_setting STACK_SIZE)
endif()
set(zm_web_memory -s${zm_stack_setting}=5242880 -sINITIAL_MEMORY=16777216)

# The font converter runs under Node at build time and reads and writes the real files.
target_link_options(psf_to_cpp PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1 ${zm_web_memory} -sALLOW_MEMORY_GROWTH=0)

add_executable(zorblemunk app/web_main.cpp)
target_link_libraries(zorblemunk PRIVATE zm_shell zm_headless zm_web)
target_compile_definitions(zorblemunk PRIVATE ZM_VERSION="${PROJECT_VERSION}")
# The game's delays and key waits give the page back to the browser through Asyncify. Only
# what may be under a wait is made able to stop there and go on (web_asyncify.json): main, the
# program's own functions (zm::*, with their thunks) and the std::function calls between them;
# the library code under them (strings, streams, the JSON) never waits. That leaves the
# WebAssembly about three quarters of the size of one where any function may wait (564 KiB
# against 773 KiB, Emscripten 3.1.6). A function of the program outside namespace zm that can be
# under a wait needs its place in that list.
# Its memory grows as it needs, by a fifth at a time (96 MiB at most a step), up to 2 GiB.
target_link_options(zorblemunk PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_ONLY=@${CMAKE_SOURCE_DIR}/cmake/web_asyncify.json
  -sENVIRONMENT=web ${zm_web_memory} -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2147483648
  -sMEMORY_GROWTH_GEOMETRIC_STEP=0.2 -sMEMORY_GROWTH_GEOMETRIC_CAP=100663296
  -sEXPORTED_RUNTIME_METHODS=[]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free])
set_target_properties(zorblemunk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZM_WEB_SITE}
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/web_asyncify.json)

# The speaker for the AudioWorklet: the same synthesis and filter as the desktop's, as a
# module with no imports from this program's JavaScript.
add_executable(zm_speaker app/web_speaker.cpp ${CMAKE_SOURCE_DIR}/src/platform/speaker.cpp)
target_include_directories(zm_speaker PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(zm_speaker PRIVATE -fno-exceptions)
target_link_options(zm_speaker PRIVATE -fno-exceptions -sSTANDALONE_WASM=1 --no-entry ${zm_web_memory}
  -sALLOW_MEMORY_GROWTH=0
  -sEXPORTED_FUNCTIONS=[_zm_speaker_new,_zm_speaker_buffer,_zm_speaker_render,_zm_speaker_apply,_zm_speaker_bell,_zm_speaker_options])
set_target_properties(zm_speaker PROPERTIES OUTPUT_NAME speaker SUFFIX .wasm RUNTIME_OUTPUT_DIRECTORY ${ZM_WEB_SITE})

# The page itself.
set(zm_page_files index.html page.js speaker_worklet.js manifest.webmanifest)
foreach(f ${zm_page_files})
  configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/page/${f} ${ZM_WEB_SITE}/${f} COPYONLY)
endforeach()

# Its icons are the package's own: the icon painter runs under Node here, as the font converter
# does, and draws the whole set; the page takes three sizes of it.
add_executable(make_icon ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp)
target_link_libraries(make_icon PRIVATE zm_shell zm_display)
target_include_directories(make_icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_options(make_icon PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1 ${zm_web_memory} -sALLOW_MEMORY_GROWTH=0)
set(zm_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(zm_icon_folders "")
foreach(size 16 22 24 32 48 64 96 128 256)
  list(APPEND zm_icon_folders ${zm_icon_dir}/${size}x${size}/apps)
endforeach()
set(zm_site_icons "")
set(zm_copy_icons "")
foreach(size 32 96 256)
  list(APPEND zm_site_icons ${ZM_WEB_SITE}/icons/zorblemunk-${size}.png)
  list(APPEND zm_copy_icons COMMAND ${CMAKE_COMMAND} -E copy ${zm_icon_dir}/${size}x${size}/apps/zorblemunk.png
       ${ZM_WEB_SITE}/icons/zorblemunk-${size}.png)
endforeach()
add_custom_command(OUTPUT ${zm_site_icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zm_icon_folders} ${ZM_WEB_SITE}/icons
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:make_icon> ${zm_icon_dir} ${zm_icon_dir}/window_icon.cpp
  ${zm_copy_icons}
  DEPENDS make_icon
  COMMENT "Drawing the page's icons" VERBATIM)

# The service worker that keeps all of it for play without a network, versioned by the files.
set(zm_offline_files ${zm_page_files} zorblemunk.js zorblemunk.wasm speaker.wasm
    icons/zorblemunk-32.png icons/zorblemunk-96.png icons/zorblemunk-256.png)
list(TRANSFORM zm_page_files PREPEND ${CMAKE_SOURCE_DIR}/src/platform/web/page/ OUTPUT_VARIABLE zm_page_sources)
add_custom_command(OUTPUT ${ZM_WEB_SITE}/service_worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${ZM_WEB_SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/src/platform/web/page/service_worker.js
          "-DFILES=${zm_offline_files}" -P ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
  DEPENDS zorblemunk zm_speaker ${zm_site_icons} ${zm_page_sources}
          ${CMAKE_SOURCE_DIR}/src/platform/web/page/service_worker.js ${CMAKE_SOURCE_DIR}/cmake/web_service_worker.cmake
  COMMENT "Writing the page's service worker" VERBATIM)
add_custom_target(zm_web_offline ALL DEPENDS ${ZM_WEB_SITE}/service_worker.js)

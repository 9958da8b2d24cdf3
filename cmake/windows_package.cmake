# The Windows build's icon and version information in both programs, and its two packages
# (target zm_windows_packages): the portable zip, zorblemunk-VERSION-windows-x64.zip, and the
# installer made with NSIS, zorblemunk-VERSION-windows-x64-setup.exe, both in build/windows/.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZM_ICO ${CMAKE_BINARY_DIR}/generated/zorblemunk.ico)
set(zm_ico_pngs "")
foreach(size 16 24 32 48 64 128 256)
  list(APPEND zm_ico_pngs ${ZM_ICON_DIR}/${size}x${size}/apps/zorblemunk.png)
endforeach()
add_custom_command(OUTPUT ${ZM_ICO}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/png_to_ico.py ${ZM_ICO} ${zm_ico_pngs}
  DEPENDS ${zm_ico_pngs} ${CMAKE_SOURCE_DIR}/tools/png_to_ico.py
  COMMENT "Making the Windows icon" VERBATIM)
add_custom_target(zm_windows_icon DEPENDS ${ZM_ICO})
foreach(program zorblemunk zorblemunk-window)
  set(ZM_RC_PROGRAM ${program})
  set(rc ${CMAKE_BINARY_DIR}/generated/${program}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/zorblemunk.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ZM_ICO})
  target_sources(${program} PRIVATE ${rc})
  add_dependencies(${program} zm_windows_icon)
endforeach()

# What both packages hold: the programs (with their libraries linked in: no DLLs), the README,
# the licence, and the licence of every library and run-time part in the programs.
set(ZM_PACKAGE_NAME zorblemunk-${PROJECT_VERSION}-windows-x64)
set(ZM_STAGE ${CMAKE_BINARY_DIR}/package/${ZM_PACKAGE_NAME})
set(ZM_ZIP ${CMAKE_BINARY_DIR}/${ZM_PACKAGE_NAME}.zip)
set(ZM_INSTALLER ${CMAKE_BINARY_DIR}/${ZM_PACKAGE_NAME}-setup.exe)
set(zm_licences
  SDL2:${ZM_WINDOWS_LIBS}/share/licenses/libsdl2.txt
  libpng:${ZM_WINDOWS_LIBS}/share/licenses/libpng1.6.txt
  ENet:${ZM_WINDOWS_LIBS}/share/licenses/enet.txt
  libsodium:${ZM_WINDOWS_LIBS}/share/licenses/libsodium.txt
  zlib:/usr/share/doc/libz-mingw-w64-dev/copyright
  tomlplusplus:/usr/share/doc/libtomlplusplus-dev/copyright
  CLI11:/usr/share/doc/libcli11-dev/copyright
  nlohmann-json:/usr/share/doc/nlohmann-json3-dev/copyright
  console-font:/usr/share/doc/console-data/copyright
  mingw-w64-runtime:/usr/share/doc/mingw-w64-x86-64-dev/copyright
  gcc-runtime:/usr/share/doc/gcc-mingw-w64-base/copyright)
set(zm_stage_commands
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZM_STAGE}/licenses
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zorblemunk> $<TARGET_FILE:zorblemunk-window> ${ZM_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${ZM_STAGE}/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${ZM_STAGE}/LICENSE.txt)
foreach(licence ${zm_licences})
  string(REPLACE ":" ";" licence ${licence})
  list(GET licence 0 name)
  list(GET licence 1 file)
  list(APPEND zm_stage_commands COMMAND ${CMAKE_COMMAND} -E copy ${file} ${ZM_STAGE}/licenses/${name}.txt)
endforeach()
set(ZM_NSI ${CMAKE_BINARY_DIR}/generated/installer.nsi)
configure_file(${CMAKE_SOURCE_DIR}/data/windows/installer.nsi.in ${ZM_NSI} @ONLY)
add_custom_command(OUTPUT ${ZM_ZIP} ${ZM_INSTALLER}
  ${zm_stage_commands}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ZM_ZIP}
  COMMAND sh -c "cd \"$1\" && zip -q -9 -r -X \"$2\" \"$3\"" sh ${CMAKE_BINARY_DIR}/package ${ZM_ZIP} ${ZM_PACKAGE_NAME}
  COMMAND makensis -V2 ${ZM_NSI}
  DEPENDS zorblemunk zorblemunk-window ${ZM_NSI} ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${ZM_ICO}
  COMMENT "Packing the Windows zip and installer" VERBATIM)
add_custom_target(zm_windows_packages DEPENDS ${ZM_ZIP} ${ZM_INSTALLER})

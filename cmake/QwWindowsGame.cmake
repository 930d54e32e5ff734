# The Windows build's whole game folder and its zip. The content (pictures, sounds, books,
# skin) is drawn by a build of this same tree for the build machine, whose asset tools run
# here; its folder is copied beside the three programs byte for byte, so both builds ship the
# same content. `package` zips the folder with the two read-me texts.
if(NOT WIN32)
  return()
endif()

include(ExternalProject)
set(QW_HOST_BUILD_DIR ${CMAKE_BINARY_DIR}/host CACHE PATH "Build of the asset tools for the build machine")
set(host_args -DCMAKE_BUILD_TYPE=Release -DQW_BENCHMARKS=OFF)
foreach(launcher CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER)
  if(${launcher})
    list(APPEND host_args -D${launcher}=${${launcher}})
  endif()
endforeach()
ExternalProject_Add(qw_host_content
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${QW_HOST_BUILD_DIR}
  CMAKE_ARGS ${host_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target content
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

add_custom_target(game_content ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${QW_HOST_BUILD_DIR}/game -DTO=${QW_GAME_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/QwCopyGameContent.cmake
  DEPENDS qw_host_content
  COMMENT "Copying the game's content beside the programs"
  VERBATIM)

# The read-me texts: UTF-8 with a byte-order mark and CRLF lines, as Notepad reads them on
# any code page (the Chinese one is what tells how to set code page 936).
set(readme_dir ${CMAKE_BINARY_DIR}/readme)
string(ASCII 239 187 191 bom)
foreach(pair "readme.zh.txt=说明.txt" "readme.en.txt=README.txt")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 target)
  set(source ${CMAKE_SOURCE_DIR}/resources/windows/${source})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${readme_dir}/${target} "${bom}${text}")
  install(FILES ${readme_dir}/${target} DESTINATION .)
endforeach()

# A game played in the build folder has left its memory card (and any set-aside copies) in
# Misc: the player's, never the package's.
install(DIRECTORY ${QW_GAME_DIR}/ DESTINATION . PATTERN "0.qmc*" EXCLUDE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Quintalis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Quintalis-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

# The installation's description (standins/quorvex4.ins) has one reader, the stand-ins' own: the
# build compiles it for the machine that builds (the Windows build too) as MakeSetupScript, which
# makes the manifest resource of the new version's main program and, on Windows, the steps of the
# NSIS script of the medium's SETUP.EXE. The stand-in engine reads the same file at run time.
set(QVP_INSTALL_DESCRIPTION ${PROJECT_SOURCE_DIR}/standins/quorvex4.ins)
set(QVP_INSTALL_WORK ${CMAKE_BINARY_DIR}/install-work)
file(MAKE_DIRECTORY ${QVP_INSTALL_WORK} ${CMAKE_BINARY_DIR}/bin/payload)
configure_file(${QVP_INSTALL_DESCRIPTION} ${CMAKE_BINARY_DIR}/bin/quorvex4.ins COPYONLY)

find_program(QVP_HOST_CXX NAMES c++ g++ REQUIRED)
set(QVP_SCRIPT_MAKER ${QVP_INSTALL_WORK}/MakeSetupScript)
set(QVP_SCRIPT_MAKER_SOURCES
  ${PROJECT_SOURCE_DIR}/standins/make_setup_script_main.cpp
  ${PROJECT_SOURCE_DIR}/standins/setup_script.cpp
  ${PROJECT_SOURCE_DIR}/standins/install_description.cpp)
add_custom_command(OUTPUT ${QVP_SCRIPT_MAKER}
  COMMAND ${QVP_HOST_CXX} -std=c++17 -O1 -Wall -I${PROJECT_SOURCE_DIR} ${QVP_SCRIPT_MAKER_SOURCES} -o ${QVP_SCRIPT_MAKER}
  DEPENDS ${QVP_SCRIPT_MAKER_SOURCES} ${PROJECT_SOURCE_DIR}/standins/setup_script.h
          ${PROJECT_SOURCE_DIR}/standins/install_description.h ${PROJECT_SOURCE_DIR}/standins/cabinet.h
          ${PROJECT_SOURCE_DIR}/platform/ascii.h
  VERBATIM)
set(QVP_NSIS_DESCRIPTION ${QVP_INSTALL_WORK}/description.nsh)
add_custom_command(OUTPUT ${QVP_NSIS_DESCRIPTION} ${QVP_INSTALL_WORK}/qvp4x.rc
  COMMAND ${QVP_SCRIPT_MAKER} ${QVP_INSTALL_DESCRIPTION} ${QVP_INSTALL_WORK}
  DEPENDS ${QVP_SCRIPT_MAKER} ${QVP_INSTALL_DESCRIPTION}
  VERBATIM)

find_program(QVP_MINGW_CC i686-w64-mingw32-gcc REQUIRED)
find_program(QVP_MINGW_WINDRES i686-w64-mingw32-windres REQUIRED)
set(QVP_MAIN_PROGRAM ${CMAKE_BINARY_DIR}/bin/payload/QVP4x.EXE)
add_custom_command(OUTPUT ${QVP_MAIN_PROGRAM}
  COMMAND ${QVP_MINGW_WINDRES} ${QVP_INSTALL_WORK}/qvp4x.rc -O coff -o ${QVP_INSTALL_WORK}/qvp4x.o
  # No time stamp: both builds make the same bytes, and their machines compare equal.
  COMMAND ${QVP_MINGW_CC} -s -O2 -Wl,--no-insert-timestamp ${PROJECT_SOURCE_DIR}/tests/fixtures/images/program.c
          ${QVP_INSTALL_WORK}/qvp4x.o -o ${QVP_MAIN_PROGRAM}
  DEPENDS ${QVP_INSTALL_WORK}/qvp4x.rc ${PROJECT_SOURCE_DIR}/tests/fixtures/images/program.c
  VERBATIM)
add_custom_target(new_version_payload ALL DEPENDS ${QVP_MAIN_PROGRAM} ${QVP_NSIS_DESCRIPTION})

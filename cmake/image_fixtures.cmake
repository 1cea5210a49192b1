# Real executables with and without a manifest resource, made with the mingw-w64 tools in every
# build (the native one too): the image reader is tested on what a linker and a resource
# compiler really make. They land in bin/images/.
find_program(QVP_MINGW_CC i686-w64-mingw32-gcc REQUIRED)
find_program(QVP_MINGW_WINDRES i686-w64-mingw32-windres REQUIRED)
find_program(QVP_MINGW64_WINDRES x86_64-w64-mingw32-windres REQUIRED)
find_program(QVP_MINGW64_AS x86_64-w64-mingw32-as REQUIRED)
find_program(QVP_MINGW64_LD x86_64-w64-mingw32-ld REQUIRED)

set(QVP_IMAGE_SOURCE ${PROJECT_SOURCE_DIR}/tests/fixtures/images)
set(QVP_IMAGE_DIR ${CMAKE_BINARY_DIR}/bin/images)
set(QVP_IMAGE_WORK ${CMAKE_BINARY_DIR}/image-fixtures)
file(MAKE_DIRECTORY ${QVP_IMAGE_DIR} ${QVP_IMAGE_WORK})

# The placeholder's bytes: a marker and filler the tests overwrite (4096 bytes in all).
set(QVP_PLACEHOLDER_MARKER "QVP-MANIFEST-PLACEHOLDER")
string(REPEAT "." 4072 filler)
file(WRITE ${QVP_IMAGE_WORK}/placeholder.bin "${QVP_PLACEHOLDER_MARKER}${filler}")

set(QVP_IMAGE_FIXTURES)
foreach(image manifest other_language no_manifest unterminated placeholder)
  set(res ${QVP_IMAGE_WORK}/${image}.o)
  add_custom_command(OUTPUT ${res}
    COMMAND ${QVP_MINGW_WINDRES} -I${QVP_IMAGE_SOURCE} -I${QVP_IMAGE_WORK} ${QVP_IMAGE_SOURCE}/${image}.rc -O coff -o ${res}
    DEPENDS ${QVP_IMAGE_SOURCE}/${image}.rc ${QVP_IMAGE_SOURCE}/common.rc ${QVP_IMAGE_WORK}/placeholder.bin
    VERBATIM)
  add_custom_command(OUTPUT ${QVP_IMAGE_DIR}/${image}.exe
    COMMAND ${QVP_MINGW_CC} -s -O2 ${PROJECT_SOURCE_DIR}/testbed/sample_program.c ${res} -o ${QVP_IMAGE_DIR}/${image}.exe
    DEPENDS ${PROJECT_SOURCE_DIR}/testbed/sample_program.c ${res}
    VERBATIM)
  list(APPEND QVP_IMAGE_FIXTURES ${QVP_IMAGE_DIR}/${image}.exe)
endforeach()

# The same manifest in a 64-bit image (PE32+): the resources compiled once, converted for x64.
add_custom_command(OUTPUT ${QVP_IMAGE_DIR}/manifest64.exe
  COMMAND ${QVP_MINGW_WINDRES} -I${QVP_IMAGE_SOURCE} ${QVP_IMAGE_SOURCE}/manifest.rc -O res -o ${QVP_IMAGE_WORK}/manifest.res
  COMMAND ${QVP_MINGW64_WINDRES} -J res -i ${QVP_IMAGE_WORK}/manifest.res -O coff -o ${QVP_IMAGE_WORK}/manifest64.o
  COMMAND ${QVP_MINGW64_AS} ${QVP_IMAGE_SOURCE}/start64.s -o ${QVP_IMAGE_WORK}/start64.o
  COMMAND ${QVP_MINGW64_LD} -s --subsystem console -e start ${QVP_IMAGE_WORK}/start64.o ${QVP_IMAGE_WORK}/manifest64.o
          -o ${QVP_IMAGE_DIR}/manifest64.exe
  DEPENDS ${QVP_IMAGE_SOURCE}/manifest.rc ${QVP_IMAGE_SOURCE}/common.rc ${QVP_IMAGE_SOURCE}/start64.s
  VERBATIM)
list(APPEND QVP_IMAGE_FIXTURES ${QVP_IMAGE_DIR}/manifest64.exe)

add_custom_target(image_fixtures ALL DEPENDS ${QVP_IMAGE_FIXTURES})

# The Windows build needs programs for the machine that builds: the host tool MakeSetupScript,
# and the Linux build's upgrade set, which the comparison of the two builds' upgrades runs. Both
# come from this same project configured natively below the Windows build (host/), built with it
# and tracked by its own dependencies, so no preset depends on another having been built first.
include(ExternalProject)
set(QVP_HOST_BIN ${CMAKE_BINARY_DIR}/host/bin)
ExternalProject_Add(host_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target MakeSetupScript MakeScenario
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${QVP_HOST_BIN}/MakeSetupScript ${QVP_HOST_BIN}/MakeScenario)

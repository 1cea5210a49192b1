// MakeSetupScript DESCRIPTION DIR: the build's step from the installation's description to
// DIR/description.nsh (the NSIS installer's steps), DIR/qvp4x.rc (the new main program's
// manifest resource) and DIR/engine_places.inc (where the Linux engine may install). Built for
// the machine that builds, so the Windows build runs it too.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "installer/install_description.h"
#include "installer/setup_script.h"

namespace {

// Written only when it changed, so that what depends on it is not made again for nothing.
bool WriteIfChanged(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  if (old && std::string(std::istreambuf_iterator<char>(old), {}) == text) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: MakeSetupScript DESCRIPTION DIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  InstallDescription description;
  std::string fault, nsis;
  if (!ParseInstallDescription(text.str(), &description, &fault) || !NsisDefinitions(description, &nsis, &fault)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], fault.c_str());
    return 1;
  }
  const std::string dir = argv[2];
  if (!WriteIfChanged(dir + "/description.nsh", nsis) ||
      !WriteIfChanged(dir + "/qvp4x.rc", ManifestResourceScript(description)) ||
      !WriteIfChanged(dir + "/engine_places.inc", EnginePlaces(description))) {
    std::fprintf(stderr, "%s: cannot be written\n", dir.c_str());
    return 1;
  }
  return 0;
}

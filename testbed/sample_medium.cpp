#include "testbed/sample_medium.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_utils.h"
#include "launcher/staging.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/process.h"
#include "support/paths.h"
#include "support/whole_file.h"

namespace {

const std::string kEngineStandin = std::string("StandinEngine") + support::kExecutableSuffix;
const std::string kPickeyBuilt = std::string("Pickey") + support::kExecutableSuffix;
const char kBatchStandin[] = "StandinMakeDisk.bat";

// Recognisable contents, sized so that some files take more than one copy pass.
std::string SampleContents(const char* name) {
  std::string text = std::string("Quorvex sample medium: ") + name + "\r\n";
  std::size_t size = text.size();
  // A name containing ".cab" sets the size from its length: "data3.cab" gives 70000 + 9 * 1000 =
  // 79000 bytes.
  if (std::strstr(name, ".cab") != nullptr) size = 70000 + std::strlen(name) * 1000;
  std::string out;
  // Each round adds the line plus a letter cycling A to Z; the loop overshoots and the resize
  // trims it to size.
  for (unsigned i = 0; out.size() < size; ++i) {
    out += text;
    out += static_cast<char>('A' + i % 26);
  }
  out.resize(size);
  return out;
}

}  // namespace

bool BuildSampleMedium(const char* directory, const char* standinDir, unsigned cabinetMask,
                       const char** why) {
  // Static so the reason *why points to stays valid after returning; each failure overwrites it.
  static std::string reason;
  std::string dir = directory;
  plat::MakeDirectory(dir.c_str());
  // A backslash is added so names join directly onto the directory.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  const std::string from = standinDir;

  auto fail = [why](const std::string& what) {
    reason = what;
    if (why != nullptr) *why = reason.c_str();
    return false;
  };
  for (const char* name : kRequiredFiles) {
    const std::string target = dir + name;
    std::string source;
    // Exact, case-sensitive matches choose which files are copied; all others are generated.
    if (std::strcmp(name, "SETUP.EXE") == 0) source = from + kEngineStandin;
    if (std::strcmp(name, "MakeDisk.bat") == 0) source = from + kBatchStandin;
    if (std::strcmp(name, "Pickey.exe") == 0) source = from + kPickeyBuilt;
    if (!source.empty()) {
      const int error = CopyOneFile(source.c_str(), target.c_str());
      if (error != 0) return fail("cannot copy " + source + " (error " + std::to_string(error) + ")");
    } else if (!support::WriteWholeFile(target, SampleContents(name))) {
      return fail("cannot write " + target);
    }
  }
  // Bit i selects kDataCabinets[i]; bits above 7 are never looked at.
  for (unsigned i = 0; i < 8; ++i) {
    if ((cabinetMask & (1u << i)) == 0) continue;
    if (!support::WriteWholeFile(dir + kDataCabinets[i], SampleContents(kDataCabinets[i]))) {
      return fail(std::string("cannot write ") + kDataCabinets[i]);
    }
  }
  if (!support::WriteWholeFile(dir + kSetupScript, "; Quorvex sample installation script\r\n")) {
    return fail("cannot write SETUP.INS");
  }
  return true;
}

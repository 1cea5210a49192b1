#include "standins/sample_medium.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_utils.h"
#include "launcher/staging.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/process.h"

namespace {

#ifdef _WIN32
const char kEngineStandin[] = "StandinEngine.exe";
const char kPickeyBuilt[] = "Pickey.exe";
#else
const char kEngineStandin[] = "StandinEngine";
const char kPickeyBuilt[] = "Pickey";
#endif
const char kBatchStandin[] = "StandinMakeDisk.bat";

// Recognisable contents, sized so that some files take more than one copy pass.
std::string SampleContents(const char* name) {
  // One recognisable line naming the file; non-cabinet files are exactly one copy of it.
  std::string text = std::string("Quorvex sample medium: ") + name + "\r\n";
  std::size_t size = text.size();
  // Any name containing ".cab" (a case-sensitive match) gets a size from its length: "data2.cab"
  // has 9 characters, so 70000 + 9 * 1000 = 79000 bytes.
  if (std::strstr(name, ".cab") != nullptr) size = 70000 + std::strlen(name) * 1000;
  std::string out;
  // Each round adds the line plus one letter cycling A to Z, so repeated blocks differ; the loop
  // overshoots and the resize below cuts to exactly size.
  for (unsigned i = 0; out.size() < size; ++i) {
    out += text;
    out += static_cast<char>('A' + i % 26);
  }
  out.resize(size);
  return out;
}

}  // namespace

// Creates the file, and only when creation reports that the name exists opens it again truncated;
// any other open error gives false.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  // The platform's own calls: what a test injects into the code under test must not reach here.
  const plat::FileCalls& io = plat::PlatformFileCalls();
  int error = 0;
  int fd = io.open(path.c_str(), plat::OpenMode::kCreateNewBinary, &error);
  if (fd < 0 && error == plat::kErrExists) {
    fd = io.open(path.c_str(), plat::OpenMode::kTruncateBinary, &error);
  }
  if (fd < 0) return false;
  // Empty bytes skip the write and leave n at 0, which equals the size, so an empty file counts as
  // written; otherwise one write call must take every byte.
  const int n = bytes.empty() ? 0 : io.write(fd, bytes.data(), static_cast<unsigned>(bytes.size()), &error);
  // Closed before the result is judged, so a short write does not leave the handle open.
  io.close(fd);
  return n == static_cast<int>(bytes.size());
}

// The static buffer is filled on the first call whose OwnProgramPath succeeds; while it stays
// empty, each later call tries again. Every caller gets the same storage.
const char* OwnBinDirectory() {
  static char dir[plat::kPathSize] = "";
  if (dir[0] == '\0' && plat::OwnProgramPath(dir, sizeof dir)) {
    // Cuts after whichever separator comes last, backslash or slash, keeping it: "C:\\BIN\\X.EXE"
    // becomes "C:\\BIN\\". A path with neither stays whole.
    char* cut = std::strrchr(dir, '\\');
    char* slash = std::strrchr(dir, '/');
    if (slash != nullptr && (cut == nullptr || slash > cut)) cut = slash;
    if (cut != nullptr) cut[1] = '\0';
  }
  return dir;
}

bool BuildSampleMedium(const char* directory, const char* standinDir, unsigned cabinetMask,
                       const char** why) {
  // Static so the text *why points to outlives this call; the next failure overwrites it.
  static std::string reason;
  std::string dir = directory;
  // The result is not checked; a directory that could not be made shows up as the first copy or
  // write that fails.
  plat::MakeDirectory(dir.c_str());
  // A backslash is added so file names join directly; an empty directory leaves names relative to
  // the current directory.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  const std::string from = standinDir;

  auto fail = [why](const std::string& what) {
    reason = what;
    if (why != nullptr) *why = reason.c_str();
    return false;
  };
  // Only names matching one of the three literals exactly get a source in standinDir; every other
  // required file is generated.
  for (const char* name : kRequiredFiles) {
    const std::string target = dir + name;
    std::string source;
    if (std::strcmp(name, "SETUP.EXE") == 0) source = from + kEngineStandin;
    if (std::strcmp(name, "MakeDisk.bat") == 0) source = from + kBatchStandin;
    if (std::strcmp(name, "Pickey.exe") == 0) source = from + kPickeyBuilt;
    if (!source.empty()) {
      // A nonzero result from CopyOneFile is reported with its number.
      const int error = CopyOneFile(source.c_str(), target.c_str());
      if (error != 0) return fail("cannot copy " + source + " (error " + std::to_string(error) + ")");
    } else if (!WriteWholeFile(target, SampleContents(name))) {
      return fail("cannot write " + target);
    }
  }
  // Only the mask's low eight bits are read, one per kDataCabinets entry: the mask 0x3 writes
  // entries 0 and 1, and higher bits are ignored.
  for (unsigned i = 0; i < 8; ++i) {
    if ((cabinetMask & (1u << i)) == 0) continue;
    if (!WriteWholeFile(dir + kDataCabinets[i], SampleContents(kDataCabinets[i]))) {
      return fail(std::string("cannot write ") + kDataCabinets[i]);
    }
  }
  if (!WriteWholeFile(dir + kSetupScript, "; Quorvex sample installation script\r\n")) {
    return fail("cannot write SETUP.INS");
  }
  return true;
}

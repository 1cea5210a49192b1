// The installer engine of the Linux medium, ours (SETUP.EXE there): takes the steps of the
// installation's description (SETUP.INS beside it) as the NSIS installer of the Windows medium
// does, loads the setup library by file name, binds its exports by plain name, and reports each
// call and its result on the console and in SETUP.LOG beside it.
//   SETUP.EXE [/SMS] [/S]
// Exit codes: 0 installed, 1 refused (the package is running, or another Setup is), 2 a damaged
// or missing cabinet or setup script, 3 anything else that stopped it. QVP_ENGINE_PRELOAD may
// name a module (a Windows path) loaded before the first step: a module of the package already
// in the engine's process, for tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/file_utils.h"
#include "installer/cabinet.h"
#include "installer/install_description.h"
#include "installer/work_directory.h"
#include "platform/ascii.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/path_size.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "setupext/exports.h"
#include "setupext/manifest_walk.h"
#include "support/paths.h"
#include "support/whole_file.h"

namespace {

enum ExitCode { kInstalled = 0, kRefused = 1, kBadMedium = 2, kStopped = 3 };

const char kNothingChanged[] = " Nothing on this computer has been changed.";
const char kSettingsFile[] = "QV400.INI";
// Where an installation may go: this engine's own, as the NSIS installer has them built in; a
// setup script on a medium that names others is refused.
const char* const kInstallationPlaces[] = {
#include "engine_places.inc"
};
// An earlier log larger than this is left as it is, and the run keeps no log.
constexpr std::size_t kMostLog = 16 << 20;

bool AreOwnPlaces(const std::vector<std::string>& dirs) {
  if (dirs.size() != sizeof kInstallationPlaces / sizeof kInstallationPlaces[0]) return false;
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    if (!plat::EqualIgnoringCase(dirs[i].c_str(), kInstallationPlaces[i])) return false;
  }
  return true;
}

class Engine {
 public:
  explicit Engine(std::string mediumDir) : m_medium(std::move(mediumDir)) {}
  ~Engine() { UnloadLibrary(); }

  int Run();

 private:
  void Report(const std::string& line);
  int Stop(int code, const std::string& message);
  std::string Medium(const std::string& name) const { return m_medium + name; }
  int CheckCabinets();
  int LoadLibrary();
  int ShowString(const InstallStep& step);
  int RefuseIfRunning(const InstallStep& step);
  // GetString: the library's string id, reported; "" when it has none.
  std::string LibraryString(const InstallStep& step);
  int FindInstallation(const InstallStep& step);
  int Unpack();
  int UpdateSettings();
  int RestoreInfo(const InstallStep& step);
  // LastStepIncomplete, reported: true when the step just called left a change undone.
  bool StepLeftChangesUndone();
  void UnloadLibrary();

  std::string m_medium;  // the engine's directory, with a trailing backslash
  InstallDescription m_description;
  std::vector<std::vector<CabinetFile>> m_cabinetFiles;  // of m_description.cabinets
  std::vector<CabinetFile> m_libraryFiles;
  std::unique_ptr<WorkDirectory> m_libraryWork;
  std::string m_libraryDir;  // its path, without the trailing backslash
  void* m_library = nullptr;
  FindQuorvexCall m_findQuorvex = nullptr;
  IsQuorvexInDirectoryCall m_isQuorvexInDirectory = nullptr;
  IsQuorvexRunningCall m_isQuorvexRunning = nullptr;
  GetStringCall m_getString = nullptr;
  DoUpdateCall m_doUpdate = nullptr;
  DoRestoreInfoCall m_doRestoreInfo = nullptr;
  ExamineQuorvexDirectoryCall m_examineDirectory = nullptr;
  LastStepIncompleteCall m_lastStepIncomplete = nullptr;
  std::string m_installDir;
  std::string m_log;
  bool m_logRead = false;
  bool m_logWritable = true;
};

void Engine::Report(const std::string& said) {
  // Names from the medium (the setup script's, the cabinets') reach the console and the log
  // with their control bytes shown, never acted on.
  const std::string line = Printable(said);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  // Appended to what earlier runs wrote (but never what a link named SETUP.LOG leads to); a
  // medium that cannot be written (a CD) keeps no log.
  const std::string log = Medium("SETUP.LOG");
  if (!m_logRead) {
    m_logRead = true;
    if (!plat::IsLinkName(log.c_str()) && plat::PathExists(log.c_str())) {
      const auto earlier = support::ReadWholeFile(log, kMostLog, plat::CurrentFileCalls());
      // One that cannot be read whole is kept as it is, and this run keeps none.
      m_logWritable = earlier.has_value();
      m_log = earlier.value_or("");
    }
  }
  m_log += line + "\r\n";
  // Replaced whole, each time: another name of SETUP.LOG (a hard link to a user's file) is never
  // written, and a process killed meanwhile leaves the log as it was before the line.
  if (m_logWritable) support::ReplaceWholeFile(log, m_log, plat::CurrentFileCalls());
}

int Engine::Stop(int code, const std::string& message) {
  Report("Setup stopped: " + message);
  return code;
}

int Engine::CheckCabinets() {
  std::vector<std::string> names{m_description.libraryCabinet};
  names.insert(names.end(), m_description.cabinets.begin(), m_description.cabinets.end());
  m_cabinetFiles.assign(m_description.cabinets.size(), {});
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<CabinetFile>& files = i == 0 ? m_libraryFiles : m_cabinetFiles[i - 1];
    std::string fault;
    // Whole, and holding what the setup script lists for it: no more, no less.
    if (!CheckCabinetForDescription(m_description, Medium(names[i]), &files, &fault)) {
      Report("check " + names[i] + ": " + fault);
      return Stop(kBadMedium, "the cabinet " + names[i] + " on the installation medium is " + fault + "." + kNothingChanged);
    }
    Report("check " + names[i] + ": " + std::to_string(files.size()) + " files, whole");
  }
  return kInstalled;
}

int Engine::LoadLibrary() {
  char windows[plat::kPathSize];
  if (!plat::WindowsDirectory(windows, sizeof windows)) return Stop(kStopped, "no Windows directory.");
  // A directory of this engine's own, made fresh; the ones killed runs left go first (one Setup
  // at a time holds the machine, so none of them is in use).
  const std::string temp = std::string(windows) + "\\TEMP";
  plat::MakeDirectory(temp.c_str());
  RemoveLeftWorkDirectories(temp, kWorkDirectoryPattern, true);
  m_libraryWork = std::make_unique<WorkDirectory>(temp);
  if (m_libraryWork->Path().empty()) return Stop(kStopped, "no directory of its own in " + temp + "." + kNothingChanged);
  m_libraryDir = m_libraryWork->Path();
  m_libraryDir.pop_back();
  std::string fault;
  if (!UnpackCabinet(Medium(m_description.libraryCabinet).c_str(), m_libraryFiles, m_libraryDir.c_str(), nullptr, &fault)) {
    return Stop(kStopped, fault + "." + kNothingChanged);
  }
  // By file name, as LoadLibrary takes a name without an extension.
  const std::string library = m_libraryDir + "\\" + m_description.libraryName + ".DLL";
  m_library = plat::LoadModule(library.c_str());
  if (m_library == nullptr) return Stop(kStopped, "cannot load " + library + "." + kNothingChanged);
  m_findQuorvex = reinterpret_cast<FindQuorvexCall>(plat::ModuleExport(m_library, "FindQuorvex"));
  m_isQuorvexInDirectory = reinterpret_cast<IsQuorvexInDirectoryCall>(plat::ModuleExport(m_library, "IsQuorvexInDirectory"));
  m_isQuorvexRunning = reinterpret_cast<IsQuorvexRunningCall>(plat::ModuleExport(m_library, "IsQuorvexRunning"));
  m_getString = reinterpret_cast<GetStringCall>(plat::ModuleExport(m_library, "GetString"));
  m_doUpdate = reinterpret_cast<DoUpdateCall>(plat::ModuleExport(m_library, "DoUpdate"));
  m_doRestoreInfo = reinterpret_cast<DoRestoreInfoCall>(plat::ModuleExport(m_library, "DoRestoreInfo"));
  m_examineDirectory =
      reinterpret_cast<ExamineQuorvexDirectoryCall>(plat::ModuleExport(m_library, "ExamineQuorvexDirectory"));
  m_lastStepIncomplete = reinterpret_cast<LastStepIncompleteCall>(plat::ModuleExport(m_library, "LastStepIncomplete"));
  if (!m_findQuorvex || !m_isQuorvexInDirectory || !m_isQuorvexRunning || !m_getString || !m_doUpdate ||
      !m_doRestoreInfo || !m_examineDirectory || !m_lastStepIncomplete) {
    return Stop(kStopped, library + " lacks an export." + kNothingChanged);
  }
  Report("load " + m_description.libraryName + ": bound by plain name");
  return kInstalled;
}

void Engine::UnloadLibrary() {
  if (m_library != nullptr) plat::UnloadModule(m_library);
  m_library = nullptr;
  m_libraryWork.reset();  // the library's copy with it
  m_libraryDir.clear();
}

std::string Engine::LibraryString(const InstallStep& step) {
  const std::string id = step.arguments.empty() ? "0" : step.arguments[0];
  char text[256] = "";
  const int length = m_getString(std::atoi(id.c_str()), text);
  Report("GetString(" + id + ") = " + std::to_string(length));
  return text;
}

int Engine::ShowString(const InstallStep& step) {
  std::printf("%s\n", Printable(LibraryString(step)).c_str());
  return kInstalled;
}

int Engine::RefuseIfRunning(const InstallStep& step) {
  const int running = m_isQuorvexRunning();
  Report("IsQuorvexRunning() = " + std::to_string(running));
  if (running == 0) return kInstalled;
  const std::string message = LibraryString(step);
  return Stop(kRefused, message.empty() ? "the package is running." : message);
}

int Engine::FindInstallation(const InstallStep& step) {
  if (step.arguments.empty()) return Stop(kStopped, "find-installation names no directory.");
  char found[plat::kPathSize] = "";
  const int result = m_findQuorvex(found);
  Report("FindQuorvex() = " + std::to_string(result) + (result != 0 ? " \"" + std::string(found) + "\"" : ""));
  std::string dir;
  if (result != 0) {
    dir = found;
  } else {
    for (const std::string& candidate : step.arguments) {
      const int in = m_isQuorvexInDirectory(candidate.c_str());
      Report("IsQuorvexInDirectory(\"" + candidate + "\") = " + std::to_string(in));
      if (in != 0) {
        dir = candidate;
        break;
      }
      // "Not found" is not "nothing there": a new installation beside one that could not be
      // confirmed would leave two.
      const int state = m_examineDirectory(candidate.c_str());
      Report("ExamineQuorvexDirectory(\"" + candidate + "\") = " + std::to_string(state));
      if (state == 1) {  // the locator's own look failed, and this one did not
        dir = candidate;
        break;
      }
      if (state == 2) {
        return Stop(kStopped, candidate + " holds programs of the package, but " + kSettingsFile +
                                  " does not name an installation there: Setup cannot tell what to upgrade." +
                                  kNothingChanged);
      }
      if (state != 0) return Stop(kStopped, "cannot look into " + candidate + "\\BIN." + kNothingChanged);
    }
  }
  if (dir.empty()) {
    dir = step.arguments[0];
    Report("no installation found: a new one");
  }
  // One spelling, as both engines give it: no trailing backslash but on a drive's root.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  m_installDir = dir;
  Report("installation directory: " + m_installDir);
  return kInstalled;
}

int Engine::Unpack() {
  std::vector<CabinetFile> all;
  for (const auto& files : m_cabinetFiles) all.insert(all.end(), files.begin(), files.end());
  std::string fault;
  // Every file's place first: nothing is written unless all of them can be.
  if (!CheckUnpackTargets(all, m_installDir.c_str(), &fault)) {
    Report("targets in " + m_installDir + ": " + fault);
    return Stop(kStopped, "cannot install in " + m_installDir + ": " + fault + "." + kNothingChanged);
  }
  Report("targets in " + m_installDir + ": " + std::to_string(all.size()) + " files, none in the way");
  std::size_t done = 0;
  for (std::size_t i = 0; i < m_description.cabinets.size(); ++i) {
    const std::string& name = m_description.cabinets[i];
    // Checked again just before: a cabinet changed since the first check is told before any of
    // its files is written.
    std::vector<CabinetFile>& files = m_cabinetFiles[i];
    const bool ok = CheckCabinetForDescription(m_description, Medium(name), &files, &fault) &&
                    UnpackCabinet(Medium(name).c_str(), files, m_installDir.c_str(),
                                  [&](const CabinetFile& file) {
                                    ++done;
                                    std::printf("  [%3u%%] %s\n", static_cast<unsigned>(done * 100 / all.size()),
                                                Printable(file.name).c_str());
                                  },
                                  &fault);
    if (!ok) {
      return Stop(kStopped, "unpacking " + name + ": " + fault + ". The installation in " + m_installDir +
                                " is incomplete: start Setup again.");
    }
    Report("unpack " + name + ": " + std::to_string(m_cabinetFiles[i].size()) + " files");
  }
  return kInstalled;
}

int Engine::UpdateSettings() {
  char windows[plat::kPathSize];
  if (!plat::WindowsDirectory(windows, sizeof windows)) return Stop(kStopped, "no Windows directory.");
  const int result = m_doUpdate(windows);
  Report("DoUpdate(\"" + std::string(windows) + "\") = " + std::to_string(result));
  if (StepLeftChangesUndone()) {
    return Stop(kStopped, std::string("not every setting reached ") + kSettingsFile + ". The installation in " +
                              m_installDir + " is incomplete: start Setup again.");
  }
  return kInstalled;
}

bool Engine::StepLeftChangesUndone() {
  const int undone = m_lastStepIncomplete();
  Report("LastStepIncomplete() = " + std::to_string(undone));
  return undone != 0;
}

int Engine::RestoreInfo(const InstallStep& step) {
  const int registerSamples = step.arguments.empty() ? 0 : std::atoi(step.arguments[0].c_str());
  std::string medium = m_medium;
  if (medium.size() > 3) medium.pop_back();
  const int result = m_doRestoreInfo(medium.c_str(), m_installDir.c_str(), registerSamples);
  Report("DoRestoreInfo(\"" + medium + "\", \"" + m_installDir + "\", " + std::to_string(registerSamples) +
         ") = " + std::to_string(result));
  if (StepLeftChangesUndone()) {
    return Stop(kStopped, "the older versions could not all be retired. The installation in " + m_installDir +
                              " is incomplete: start Setup again.");
  }
  return kInstalled;
}

int Engine::Run() {
  std::string fault;
  if (!ReadInstallDescription(Medium("SETUP.INS").c_str(), &m_description, &fault)) {
    return Stop(kBadMedium, "SETUP.INS: " + fault + "." + kNothingChanged);
  }
  for (const InstallStep& step : m_description.steps) {
    if (step.what == "find-installation" && !AreOwnPlaces(step.arguments)) {
      return Stop(kBadMedium, "SETUP.INS: it names directories to install in that are not this Setup's own." +
                                  std::string(kNothingChanged));
    }
  }
  Report(m_description.title);
  // One Setup at a time on a machine: a lock on the Windows directory, which the system
  // releases however this process ends.
  char windows[plat::kPathSize];
  if (!plat::WindowsDirectory(windows, sizeof windows)) return Stop(kStopped, "no Windows directory.");
  plat::DirectoryLock lock(windows);
  if (lock.state() == plat::DirectoryLock::State::kHeldElsewhere) {
    return Stop(kRefused, std::string("another Setup is running on this computer.") + kNothingChanged);
  }
  if (const char* preload = std::getenv("QVP_ENGINE_PRELOAD")) plat::LoadModule(preload);
  // The description was refused unless its steps are of known kinds and in an order that has
  // the cabinets checked, the library loaded and the installation found before they are used.
  for (const InstallStep& step : m_description.steps) {
    int code;
    if (step.what == "check-cabinets") {
      code = CheckCabinets();
    } else if (step.what == "load-library") {
      code = LoadLibrary();
    } else if (step.what == "show-string") {
      code = ShowString(step);
    } else if (step.what == "refuse-if-running") {
      code = RefuseIfRunning(step);
    } else if (step.what == "find-installation") {
      code = FindInstallation(step);
    } else if (step.what == "unpack") {
      code = Unpack();
    } else if (step.what == "update-settings") {
      code = UpdateSettings();
    } else if (step.what == "restore-info") {
      code = RestoreInfo(step);
    } else {
      code = Stop(kStopped, "SETUP.INS has a step of no known kind: " + step.what + ".");
    }
    if (code != kInstalled) return code;
  }
  Report("Setup has finished.");
  return kInstalled;
}

}  // namespace

int main() {
  char self[plat::kPathSize] = "";
  if (!plat::OwnProgramPath(self, sizeof self)) {
    std::fprintf(stderr, "Setup cannot tell where it was started from.\n");
    return kStopped;
  }
  // The description and the cabinets lie beside the program.
  Engine engine(support::DirectoryOf(self));
  return engine.Run();
}

/*
 * Runs the launcher: a modal dialog chooses install or make-disks, then the edition built in is
 * staged from the current directory into its edition subdirectory, and the chosen child command
 * runs there. Control passes from InitInstance to RunFromCurrentDirectory, BuildAndRun and
 * RunEditionSetup. m_bMakeDisks, copied from the dialog, is the only state carried along;
 * RunEditionSetup uses it to choose the command. The directory lock lives in BuildAndRun's scope,
 * so it is held from before staging until the child has ended.
 */
#include "launcher/launcher_app.h"

#include <cstdio>
#include <cstring>

#include "common/file_utils.h"
#include "launcher/editions.h"
#include "launcher/launcher_dlg.h"
#include "launcher/staging.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/path_size.h"
#include "platform/process.h"

const char kInstallCommand[] = "SETUP.EXE /SMS";
const char kMakeDisksCommand[] = "MAKEDISK.BAT Drive? Quorvex32-Programming";
const char kAlreadyRunningMessage[] = "Setup is already running from this medium.";

namespace {
using plat::kPathSize;
constexpr unsigned kMessageSize = 100;

void ShowStopMessage(const char* format, const char* value) {
  char message[kMessageSize];
  // snprintf cuts the text to fit 100 bytes, so a long name shortens the message instead of
  // overflowing it.
  std::snprintf(message, sizeof message, format, value);
  plat::AfxMessageBox(message, plat::kMbOk | plat::kMbIconStop);
}
}  // namespace

CLauncherApp::CLauncherApp() : plat::CWinApp(nullptr), m_bMakeDisks(0) {}

const plat::MessageMap* CLauncherApp::GetMessageMap() const {
  static const plat::MessageMapEntry entries[] = {
      plat::OnCommandEntry(plat::kIdHelp, &CLauncherApp::OnHelp),
  };
  // The map chains to CWinApp's, so messages not listed here go to the base; the count 1 must
  // match entries.
  static const plat::MessageMap map = {plat::CWinApp::GetMessageMap(), entries, 1};
  return &map;
}

int CLauncherApp::InitInstance() {
  Enable3dControls();
  m_bMakeDisks = 0;
  {
    CLauncherDlg dialog;
    // Cancel ends the program before anything is staged; the choice is copied out before the
    // dialog is destroyed at the block's end.
    if (dialog.DoModal() != plat::kIdOk) return 0;
    m_bMakeDisks = dialog.m_bMakeDisks;
  }
  RunFromCurrentDirectory(EditionInEffect());
  return 0;
}

int CLauncherApp::RunFromCurrentDirectory(unsigned short edition) {
  // kEditionCount and above, the value for no edition, return 0 without a message.
  if (edition >= kEditionCount) return 0;
  char sourceDir[kPathSize];
  if (!plat::GetCurrentDir(sourceDir, sizeof sourceDir)) {
    // Too long for a path, or (on Linux) a name that Windows would read as another place.
    char where[1024];
    plat::DescribeCurrentDir(where, sizeof where);
    char message[sizeof where + 64];
    std::snprintf(message, sizeof message, "Setup cannot run from this directory:\n%s", where);
    plat::AfxMessageBox(message, plat::kMbOk | plat::kMbIconStop);
    return 0;
  }
  return BuildAndRun(sourceDir, edition);
}

int CLauncherApp::BuildAndRun(char* sourceDir, unsigned short edition) {
  // An edition without a directory stays silent, whatever the path.
  const char* editionName = EditionDirectory(edition);
  if (editionName == nullptr) return 0;
  // StageEditionFiles needs the trailing backslash; a path with no room for it fails with the path
  // message.
  if (!EnsureTrailingBackslash(sourceDir, kPathSize)) {
    ShowStopMessage(kPathTooLongFormat, editionName);
    return 0;
  }
  // A second launcher on the same medium (a double click too many) would copy over the files
  // the first is copying and deleting.
  plat::DirectoryLock medium(sourceDir);
  // Only a lock held elsewhere stops the run; every other state goes on.
  if (medium.state() == plat::DirectoryLock::State::kHeldElsewhere) {
    plat::AfxMessageBox(kAlreadyRunningMessage, plat::kMbOk | plat::kMbIconInformation);
    return 0;
  }
  // The 1 has the source files deleted once the whole set has been copied.
  if (!StageEditionFiles(sourceDir, editionName, 1)) {
    ShowStopMessage("\nError building %s.", editionName);
    return 0;
  }
  // The current directory is still the source directory, so RunEditionSetup finds the edition
  // directory beneath it.
  return RunEditionSetup(edition);
}

int CLauncherApp::RunEditionSetup(unsigned short edition) {
  const char* editionName = EditionDirectory(edition);
  if (editionName == nullptr) return 0;
  char savedDir[kPathSize];
  char working[kPathSize];
  if (!plat::GetCurrentDir(savedDir, sizeof savedDir)) return 0;
  // A path that would not fit is a directory that cannot be entered.
  if (!JoinPath(working, sizeof working, savedDir, editionName)) return 0;
  // The early returns happen before the directory has been changed, so nothing needs restoring
  // there.
  if (plat::ChangeDirectory(working) != 0) return 0;

  // working is reused for the command line; both commands are short constants well within
  // kPathSize.
  std::strcpy(working, m_bMakeDisks != 0 ? kMakeDisksCommand : kInstallCommand);
  plat::ProcessInfo child;
  if (!plat::StartProcess(working, &child)) {
    ShowStopMessage("Unable to launch Quorvex32 setup file: %s", working);
    return 0;
  }
  plat::CloseThreadHandle(&child);
  // The thread handle is closed at once and the process handle only after the wait; the saved
  // directory is restored only once the child has ended.
  plat::WaitForProcess(child);
  plat::CloseProcessHandle(&child);
  plat::ChangeDirectory(savedDir);
  return 1;
}

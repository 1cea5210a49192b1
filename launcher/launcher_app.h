// The setup launcher's application object: the dialog, staging, and the one child process.
#pragma once

#include "platform/framework.h"

class CLauncherApp : public plat::CWinApp {
 public:
  CLauncherApp();

  // The program's whole life; always 0, so that the program ends when it returns.
  int InitInstance() override;
  const plat::MessageMap* GetMessageMap() const override;

  // Runs the edition's setup from the current directory (the source directory): BuildAndRun,
  // or a stop message when the directory has no usable path. 1 when the child ran.
  int RunFromCurrentDirectory(unsigned short edition);
  // Stages the edition's file set from sourceDir (a 260-byte buffer, which may get a backslash
  // appended) and runs its child. 1 when the child was started and has ended.
  int BuildAndRun(char* sourceDir, unsigned short edition);
  // Runs the child inside the edition directory beneath the current directory and waits for
  // it. 1 when it was started and has ended; 0 when the edition is out of range, its directory
  // cannot be entered, or the child cannot be started.
  int RunEditionSetup(unsigned short edition);

  // 1: the disk-making batch file is started; 0: the installer engine.
  int m_bMakeDisks;
};

// The two child command lines.
extern const char kInstallCommand[];
extern const char kMakeDisksCommand[];
// Shown by a second launcher started on the same medium.
extern const char kAlreadyRunningMessage[];

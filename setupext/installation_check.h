// What an installer engine learns of a directory it may install into, beyond the locator's
// yes or no: the locator's 0 means "not found", which is not "nothing there" when the directory
// could not be looked into, or when the package's programs are there but the settings that name
// them were lost. An engine that took either for a new installation would put a second copy
// beside the first.
#pragma once

enum class InstallationState {
  kNothing = 0,      // no installation, nothing of the package below BIN: a new one may go there
  kInstalled = 1,    // an installation, as IsQuorvexInDirectory tells it
  kUnconfirmed = 2,  // BIN holds a main program of a release that names itself in the product
                     // INI file (version 3 or 4) or the marker file, yet that file names no
                     // installation there: its settings were lost
  kUnreadable = 3,   // the directory or its BIN is there but cannot be opened or listed
};

// Examines directory (a Windows path, with or without its trailing backslash).
InstallationState ExamineInstallation(const char* directory);

// The upgrade scenario: a machine with Quorvex32 Programming 3 installed (its programs and files
// as its built-in manifest lists them, its settings in the old INI files, a project of the
// user's), and a medium with the new version's installer, its cabinets and its description.
// The demo and the end-to-end tests build it, and afterwards tell what the upgrade did.
#pragma once

#include <string>
#include <vector>

// Where the old version lies, and data of the user's outside it.
extern const char kOldInstallDir[];  // "C:\QUORVEX32"
extern const char kOutsideFile[];    // "C:\PLANT\LINE1.TXT"

// Lays out the old installation, the old INI files in the Windows directory and the data
// outside. False with a reason when a file could not be made.
bool BuildOldMachine(std::string* fault);

// Lays out the medium in directory (made when missing): the installer file set with the engine
// built beside this program as SETUP.EXE (engineName), the real disk-making batch file as
// MakeDisk.bat, the setup library packed in data1.cab,
// the new version's files packed in the data cabinets by the description (binDir\quorvex4.ins),
// and the description itself as SETUP.INS.
bool BuildUpgradeMedium(const char* directory, const char* binDir, const char* engineName, std::string* fault);

// The machine as the upgrade left it, checked against what the rules say: empty when all is
// as it must be, else one line per difference. installDir is where the medium's installation
// went.
std::vector<std::string> CheckUpgradedMachine(const char* installDir, const char* binDir);

// A plain summary a person can check: where the installation went, where each settings section
// of the new INI file came from, the old files retired and kept, the "APPLETS" entries.
std::string SummarizeUpgrade(const char* installDir);

// Every file below the installation and outside it that the scenario owns, with its size and
// CRC-32, and every key of the product INI files: one line each, in a fixed order, to compare
// two machines.
std::string DescribeMachine(const char* installDir);

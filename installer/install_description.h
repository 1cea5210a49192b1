// The installation's description (installer/quorvex4.ins): the steps an installer engine takes
// and the files of the new version, by cabinet. The Linux engine reads it as SETUP.INS; the
// scenario builder packs the cabinets by it; the build makes the NSIS script from it.
#pragma once

#include <string>
#include <vector>

#include "installer/cabinet.h"

struct InstallStep {
  std::string what;                    // "check-cabinets", "find-installation", ...
  std::vector<std::string> arguments;  // the words after it
  std::string text;                    // everything after it, as written (a message)
};

struct InstallFile {
  std::string cabinet;   // "data2.cab"
  std::string path;      // relative to the installation directory: "BIN\QVCORE40.DLL"
  bool built = false;    // its bytes come from the build (a real program), not the sample
  bool listed = true;    // named in the new version's manifest
  bool packed = true;    // in its cabinet; else a file of an earlier version the new one uses
};

struct InstallDescription {
  std::string title;
  std::string libraryCabinet;         // "data1.cab"
  std::string libraryName;            // "InstQVP"
  std::vector<InstallStep> steps;
  std::vector<std::string> cabinets;  // the data cabinets, in order
  std::vector<InstallFile> files;     // in cabinet order
};

// False, with the line at fault, when the text is not a description: a line not understood, a
// step of no known kind or without its arguments, steps out of order (the cabinets checked
// first, the library loaded before it is called, the installation found before it is
// unpacked into or restored).
bool ParseInstallDescription(const std::string& text, InstallDescription* out, std::string* fault);
// Reads and parses the file at path (a Windows path).
bool ReadInstallDescription(const char* path, InstallDescription* out, std::string* fault);

// The names a cabinet must hold, by the description: the library's file for the library's
// cabinet, else the files listed under it. Empty for a cabinet it does not name.
std::vector<std::string> ExpectedCabinetNames(const InstallDescription& description, const std::string& cabinet);

// True when names are exactly the expected ones (letter case aside), each once; else false,
// with the first name that is too many, twice, or missing.
bool NamesMatch(const std::vector<std::string>& names, const std::vector<std::string>& expected, std::string* fault);

// Checks the cabinet at path (CheckCabinet) and that it holds what the description lists for the
// cabinet of that name (the last part of path), no more, no less. The files, or false with why.
bool CheckCabinetForDescription(const InstallDescription& description, const std::string& path,
                                std::vector<CabinetFile>* files, std::string* fault);

// What the build makes from the installation's description, so that the description is read by
// one reader only: the steps and names of the NSIS installer, and the manifest of the new main
// program (the strings of its manifest resource).
#pragma once

#include <string>
#include <vector>

#include "installer/install_description.h"

// The manifest list of the new version: a section string ("\BIN", "\" for the installation
// directory itself) before each change of directory, then the file names. The files of a
// samples section are left out (the user's own area), and so is the built main program: it
// carries the list and does not count itself.
std::vector<std::string> ManifestListOf(const InstallDescription& description);

// The same as the source of a resource script: type 7777, name 100, language neutral.
std::string ManifestResourceScript(const InstallDescription& description);

// The NSIS definitions of the installer: its title, the library's name, and the macro QvpSteps
// with the description's steps as the macros of installer/nsis/engine.nsh. False, with a reason,
// when a text would not reach NSIS as written (a $, a quote, a backquote, a control character).
bool NsisDefinitions(const InstallDescription& description, std::string* out, std::string* fault);

// The directories an installation may go to, from the find-installation step, as the entries of
// a C++ array of strings: built into the Linux engine, which then refuses a setup script on a
// medium that names others (the NSIS installer has them built in from the same step).
std::string EnginePlaces(const InstallDescription& description);

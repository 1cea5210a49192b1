// The package's product INI files and the sections that several parts read or write. Named
// without a directory, so that the profile functions find them in the Windows directory.
#pragma once

// The current version's file, and the older versions' files, newest first.
extern const char kCurrentIni[];   // "QV400.INI"
extern const char kPreviousIni[];  // "QV300.INI"
extern const char kOlderIni[];     // "QV200.INI"
extern const char kOldestIni[];    // "QUORVX.INI"

// One key per installed program: "number,NAME.EXE".
extern const char kAppletsSection[];  // "APPLETS"
// The user's directories; "PROJECT PATH" among them.
extern const char kPathsSection[];    // "PATHS"
extern const char kProjectPathKey[];  // "PROJECT PATH"
// The sample projects' marks.
extern const char kProjectsSection[];  // "PROJECTS"

// What a missing section or key reads as, compared without regard to letter case.
extern const char kMissingValue[];  // "EMPTY"

// Staging: moving the installer file set from the source directory into the edition directory.
#pragma once

// The file set, in the order it is copied and deleted.
extern const char* const kRequiredFiles[17];
extern const char* const kDataCabinets[8];
extern const char kSetupScript[];  // "SETUP.INS"

// The message for a source directory whose paths would not fit, with the edition's name for %s.
extern const char kPathTooLongFormat[];

// Copies the file set from sourceDir (ending in a backslash) into sourceDir + editionName, then,
// when deleteSources is not 0, deletes the copied files from sourceDir. 1 when the whole set was
// copied; 0 after a failure, whose message has been shown. Nothing is deleted after a failure.
int StageEditionFiles(const char* sourceDir, const char* editionName, int deleteSources);

// Copies sourceDir\name to destDir\name; 0 or the copy's error number.
int CopyEditionFile(const char* sourceDir, const char* destDir, const char* name);

// Shows the copy-error message for one file name; returns 0.
int ShowCopyError(const char* name);

// A message box with no owner, an OK button and no icon.
void ShowMessage(const char* text, const char* caption);

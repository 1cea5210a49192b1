// Finding an installation of the package: by its marker file below the installation directory's
// "BIN", in the places the product INI files name, the default directories and, last, every
// fixed drive. Changes the process's current drive and directory while it runs.
#pragma once

// The marker file that every installation has below its "BIN" directory.
extern const char kMarkerFile[];

// Depth-first search for fileName from startDirectory (the current directory when null). 1 with
// the full path of the first match in foundPath (260 bytes); 0 with foundPath untouched.
int FindFileInTree(const char* fileName, char* foundPath, const char* startDirectory);
// The directories the product INI files name, then the default installation directories.
int FindInKnownPlaces(const char* fileName, char* foundPath);
// Every fixed drive from its root.
int FindOnFixedDrives(const char* fileName, char* foundPath);
// Cuts path just before its first "BIN"; 0 when it holds none.
int CutPathAtBin(char* path);

// 1 with the installation directory (ending in a backslash) in buffer (260 bytes); 0 when none
// was found, when buffer must not be used.
int LocateQuorvex(char* buffer);
// 1 when the tree below directory's "BIN" holds the marker file or a program the product INI
// file lists.
int IsQuorvexInstalledIn(const char* directory);

// Builds a sample installation medium: the whole installer file set in one directory, with the
// stand-ins for the outside programs under their medium names.
#pragma once

#include <string>

// Bit n set: data(n+2).cab is made (bit 0: data2.cab ... bit 7: data9.cab).
constexpr unsigned kSomeCabinets = 0x3;  // data2.cab and data3.cab

// Makes the file set in directory (a Windows path; created when missing), taking the built
// stand-ins from standinDir. False, with a reason in *why, when a file could not be made.
bool BuildSampleMedium(const char* directory, const char* standinDir, unsigned cabinetMask,
                       const char** why);

// The editions of the package: each has its own directory beneath the source directory.
#pragma once

constexpr unsigned short kEditionCount = 11;

// Directory name of an edition (one level, at most eight upper-case letters and digits), or
// null when the index names no edition.
const char* EditionDirectory(unsigned short edition);

// The edition this program was built for; kEditionCount or more means none.
unsigned short EditionInEffect();

// The program's version record.
#pragma once

#define QVP_SETUP_VERSION_BINARY 3, 0, 0, 1
#define QVP_SETUP_VERSION_TEXT "4, 0, 0, 1"

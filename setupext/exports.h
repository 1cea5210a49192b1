// InstQVP's exports, as the installer script binds to them: by plain name, with the standard
// calling convention of the system's own calls (on 32-bit Windows the callee removes its
// argument bytes: 4, 4, 0, 8, 4, 12, and 4, 0 for the two our engines add). The frame and every
// caller in this project include this.
#pragma once

#include "platform/library_export.h"

// 1 with the installation directory (ending in a backslash) in buffer (260 bytes); else 0.
QVP_EXPORT int QVP_CALL FindQuorvex(char* buffer);
// 1 when directory holds an installation; else 0.
QVP_EXPORT int QVP_CALL IsQuorvexInDirectory(const char* directory);
// 1 when a module of the package is loaded in this process; else 0.
QVP_EXPORT int QVP_CALL IsQuorvexRunning();
// The string numbered id (its low 16 bits) into buffer (256 bytes); its length, or 0.
QVP_EXPORT int QVP_CALL GetString(int id, char* buffer);
// Carries the older versions' settings into directory's product INI file; always 0.
QVP_EXPORT int QVP_CALL DoUpdate(const char* directory);
// Marks the sample projects and retires older versions in installDir; always 0.
QVP_EXPORT int QVP_CALL DoRestoreInfo(const char* path, const char* installDir, int registerSamples);

// Two for our engines, which a script that does not know them never calls. A locator's 0 is "not
// found", which is not "nothing there": 0 nothing of the package in directory, 1 an
// installation, 2 a program of the package in its BIN that the product INI file does not name,
// 3 a BIN that cannot be read (see installation_check.h).
QVP_EXPORT int QVP_CALL ExamineQuorvexDirectory(const char* directory);
// DoUpdate and DoRestoreInfo give 0 whatever happens: 1 when the last of them left a change
// undone (a write that failed, a file that could not be deleted), so that the engine says the
// installation is incomplete; else 0.
QVP_EXPORT int QVP_CALL LastStepIncomplete();

// The exports' types, for callers that bind to them by name.
using FindQuorvexCall = int(QVP_CALL*)(char*);
using IsQuorvexInDirectoryCall = int(QVP_CALL*)(const char*);
using IsQuorvexRunningCall = int(QVP_CALL*)();
using GetStringCall = int(QVP_CALL*)(int, char*);
using DoUpdateCall = int(QVP_CALL*)(const char*);
using DoRestoreInfoCall = int(QVP_CALL*)(const char*, const char*, int);
using ExamineQuorvexDirectoryCall = int(QVP_CALL*)(const char*);
using LastStepIncompleteCall = int(QVP_CALL*)();

// The post-installation step, run once the installer engine has copied the package's files.
#pragma once

// The package's sample projects, in the order they are marked.
constexpr int kSampleProjectCount = 6;
extern const char* const kSampleProjects[kSampleProjectCount];

// Marks each sample project in "PROJECTS" of the product INI file (key: the project file's full
// path, value "1") and then deletes its companion files (.ESX, .LCX, .SCX), one project after the
// other. A project whose key would not fit 151 characters is passed over whole; when PROJECTS is
// a link, nothing is deleted through it. True when every mark was written and no companion file
// is left that should have gone.
bool RegisterSampleProjects(const char* installDir);

// DoRestoreInfo's body: the sample projects when asked, then the old-version clean-up. path is
// not used. Nothing is done without an installation directory. True when every change of both
// was made.
bool RestoreInstallation(const char* path, const char* installDir, int registerSamples);

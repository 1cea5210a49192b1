// The bodies behind InstQVP's exports that are still to come. Until each lands it does
// nothing: the settings migration and the post-installation step.
#pragma once

void UpdateSettings(const char* directory);
void RestoreInstallation(const char* path, const char* installDir, int registerSamples);

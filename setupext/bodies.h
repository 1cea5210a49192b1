// The bodies behind InstQVP's exports that are still to come. Until each lands, it answers as
// if it found nothing and does nothing: the locator "no installation", the settings migration
// and the post-installation step nothing at all.
#pragma once

int FindQuorvexInstallation(char* buffer);
int HoldsQuorvexInstallation(const char* directory);
void UpdateSettings(const char* directory);
void RestoreInstallation(const char* path, const char* installDir, int registerSamples);

// The body behind InstQVP's export that is still to come: the post-installation step. Until it
// lands it does nothing.
#pragma once

void RestoreInstallation(const char* path, const char* installDir, int registerSamples);

// The one application object of SetupQVP; the framework's entry point runs it.
#include "launcher/launcher_app.h"

CLauncherApp theApp;

// Entry point of a framework program: the application object's InitInstance is its whole life.
#include <windows.h>

#include "platform/framework.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  plat::CWinApp* app = plat::CWinApp::Current();
  if (app == nullptr) return 1;
  app->InitInstance();
  return 0;
}

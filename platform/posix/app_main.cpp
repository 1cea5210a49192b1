// Entry point of a framework program: the application object's InitInstance is its whole life.
#include "platform/framework.h"

int main() {
  plat::CWinApp* app = plat::CWinApp::Current();
  if (app == nullptr) return 1;
  app->InitInstance();
  return 0;
}

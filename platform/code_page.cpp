#include "platform/text.h"

namespace plat {

unsigned SystemAnsiCodePage();  // from the back end

namespace {
unsigned g_chosenCodePage = 0;
}

unsigned AnsiCodePage() { return g_chosenCodePage != 0 ? g_chosenCodePage : SystemAnsiCodePage(); }

void UseAnsiCodePage(unsigned codePage) { g_chosenCodePage = codePage; }

}  // namespace plat

/*
 * Gives the ANSI code page in effect: one chosen by UseAnsiCodePage, or the system's while none is
 * chosen (zero).
 */
#include "platform/backend.h"
#include "platform/text.h"

namespace plat {

namespace {
unsigned g_chosenCodePage = 0;
}

unsigned AnsiCodePage() { return g_chosenCodePage != 0 ? g_chosenCodePage : SystemAnsiCodePage(); }

void UseAnsiCodePage(unsigned codePage) { g_chosenCodePage = codePage; }

}  // namespace plat

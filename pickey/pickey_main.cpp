// Pickey [/C[:]choices]: exit code = position of the pressed key in the list ("YN" by default),
// 0 when the command line is rejected.
#include "pickey/choice.h"
#include "platform/console.h"

int main(int argc, char** argv) { return RunPickey(argc, argv, plat::ReadConsoleKeyWithEcho); }

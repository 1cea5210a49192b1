// How a shared library's exports are declared: the standard calling convention of the system's
// own calls on 32-bit Windows (the callee removes its arguments), visible by plain C names.
#pragma once

#if defined(_WIN32)
#define QVP_EXPORT extern "C"
#define QVP_CALL __stdcall
#else
#define QVP_EXPORT extern "C" __attribute__((visibility("default")))
#define QVP_CALL
#endif

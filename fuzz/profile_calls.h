// One input of the profile fuzzer, run through the platform's private-profile functions: the
// fuzz target runs it, and so does a unit test on both builds for every input that once found a
// fault.
//
// Input: u16 file length (0xFFFF: no file), the file's bytes, then calls until the input ends:
//   u8 operation: bits 0-1 kind (0 read, 1 write, 2 key list for walking, 3 read by a full path);
//                 bit 2 null section; bit 3 null key; bit 4 null default or value
//   u16 buffer size (reads only), then section, key and default/value: u8 length and bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Places the file in the Windows directory under fileName (a bare name) and makes the calls. False at the first result that
// breaks what callers rely on: a result inside its buffer and ended by a zero, a key list ended
// inside its buffer and naming only keys that exist, and writes made in a batch leaving the bytes
// and the results that the same writes one by one leave (a twin of the file takes them). (A write past a buffer is for the sanitizer
// to see: each buffer is exactly as large as the size given.)
bool RunProfileCalls(const uint8_t* data, std::size_t size, const char* fileName);

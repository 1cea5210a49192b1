// The Linux build's copy of the library's string table.
namespace plat {

struct OwnString {
  unsigned id;
  const char* text;
};

extern const OwnString kOwnStrings[] = {
#define QVP_STRING(id, text) {id, text},
#include "setupext/string_table.inc"
#undef QVP_STRING
};
extern const unsigned kOwnStringCount = sizeof kOwnStrings / sizeof kOwnStrings[0];

}  // namespace plat

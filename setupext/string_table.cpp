/*
 * Builds the library's string table, one entry for each QVP_STRING line of string_table.inc.
 */
#include "setupext/string_table.h"

namespace {
const plat::OwnString kStrings[] = {
#define QVP_STRING(id, text) {id, text},
#include "setupext/string_table.inc"
#undef QVP_STRING
};
}  // namespace

const plat::OwnStringTable kLibraryStrings = {kStrings, sizeof kStrings / sizeof kStrings[0]};

// A small JSON reader for test data (the recorded behaviour vectors). Strings are byte strings:
// each character U+0000..U+00FF is one byte.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  bool IsNull() const { return kind == Kind::kNull; }
  // The field of that name; a null value when there is none.
  const Json& operator[](const std::string& name) const;
};

// Parses a whole document; false, with the offset of the fault in *where, when it is not JSON.
bool ParseJson(const std::string& text, Json* out, size_t* where);

}  // namespace testing_support

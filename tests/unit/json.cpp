/*
 * Reads a JSON document into a Json tree by recursive descent. Parser keeps one offset into the
 * text, and each Value call consumes one value with its leading whitespace, setting the node's
 * kind and payload. Strings decode to bytes and accept only code points up to 0xFF. ParseJson also
 * requires the rest of the text to be whitespace.
 */
#include "tests/unit/json.h"

#include <cstdlib>

namespace testing_support {

namespace {

struct Parser {
  const std::string& s;
  // Offset of the next unread character. It only moves forward, and on failure it marks where
  // parsing stopped.
  size_t at = 0;

  void Space() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) ++at;
  }
  // Matches word exactly at the offset. A partial match such as "tru" fails and leaves at
  // unchanged.
  bool Literal(const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    if (s.compare(at, n, word) != 0) return false;
    at += n;
    return true;
  }
  bool String(std::string* out) {
    if (at >= s.size() || s[at] != '"') return false;
    ++at;
    while (at < s.size() && s[at] != '"') {
      char c = s[at++];
      if (c == '\\') {
        if (at >= s.size()) return false;
        const char e = s[at++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'u': {
            if (at + 4 > s.size()) return false;
            const unsigned long code = std::strtoul(s.substr(at, 4).c_str(), nullptr, 16);
            if (code > 0xFF) return false;  // byte strings only
            c = static_cast<char>(code);
            at += 4;
            break;
          }
          default: c = e; break;
        }
        out->push_back(c);
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        // A raw character above U+007F arrives as UTF-8: two bytes for U+0080..U+00FF.
        if (at >= s.size()) return false;
        // Two-byte UTF-8 decode: C3 A9 gives ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 =
        // 0xE9.
        const unsigned code = ((static_cast<unsigned char>(c) & 0x1Fu) << 6) | (static_cast<unsigned char>(s[at++]) & 0x3Fu);
        if (code > 0xFF) return false;
        out->push_back(static_cast<char>(code));
      } else {
        out->push_back(c);
      }
    }
    if (at >= s.size()) return false;
    ++at;
    return true;
  }
  bool Value(Json* out) {
    Space();
    if (at >= s.size()) return false;
    const char c = s[at];
    if (c == '{') {
      ++at;
      out->kind = Json::Kind::kObject;
      Space();
      if (at < s.size() && s[at] == '}') return ++at, true;
      for (;;) {
        Space();
        std::string name;
        if (!String(&name)) return false;
        Space();
        if (at >= s.size() || s[at++] != ':') return false;
        // A repeated field name parses into the node already stored under that name.
        if (!Value(&out->fields[name])) return false;
        Space();
        if (at < s.size() && s[at] == ',') { ++at; continue; }
        if (at < s.size() && s[at] == '}') return ++at, true;
        return false;
      }
    }
    if (c == '[') {
      ++at;
      out->kind = Json::Kind::kArray;
      Space();
      if (at < s.size() && s[at] == ']') return ++at, true;
      for (;;) {
        out->items.emplace_back();
        if (!Value(&out->items.back())) return false;
        Space();
        if (at < s.size() && s[at] == ',') { ++at; continue; }
        if (at < s.size() && s[at] == ']') return ++at, true;
        return false;
      }
    }
    if (c == '"') {
      out->kind = Json::Kind::kString;
      return String(&out->text);
    }
    if (Literal("true")) { out->kind = Json::Kind::kBool; out->boolean = true; return true; }
    if (Literal("false")) { out->kind = Json::Kind::kBool; return true; }
    if (Literal("null")) { out->kind = Json::Kind::kNull; return true; }
    char* end = nullptr;
    // strtod converts as much as it can starting at the offset. Consuming nothing means no value,
    // otherwise at moves to the first unread character.
    out->number = std::strtod(s.c_str() + at, &end);
    if (end == s.c_str() + at) return false;
    out->kind = Json::Kind::kNumber;
    at = static_cast<size_t>(end - s.c_str());
    return true;
  }
};

// A default Json has kind kNull, so a missing field yields a null that callers can keep indexing.
const Json kNullJson;

}  // namespace

const Json& Json::operator[](const std::string& name) const {
  const auto it = fields.find(name);
  return it != fields.end() ? it->second : kNullJson;
}

bool ParseJson(const std::string& text, Json* out, size_t* where) {
  Parser parser{text};
  const bool ok = parser.Value(out);
  parser.Space();
  if (where != nullptr) *where = parser.at;
  // Succeeds only if nothing but whitespace follows the value. *where is set either way: for "1 x"
  // it is 2.
  return ok && parser.at == text.size();
}

}  // namespace testing_support

#include "platform/wildcard.h"

#include <cstring>
#include <string>

#include "platform/ascii.h"

namespace plat {

namespace {

// '*' and '?' over two spans, by the usual one-star backtrack: linear in practice, never
// exponential, whatever the pattern.
bool Matches(const char* p, std::size_t pn, const char* n, std::size_t nn) {
  std::size_t pi = 0, ni = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (ni < nn) {
    if (pi < pn && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < pn && (p[pi] == '?' || AsciiUpper(p[pi]) == AsciiUpper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == '*') ++pi;
  return pi == pn;
}

bool IsShortNameCharacter(char c) {
  return static_cast<unsigned char>(c) > ' ' && std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

// A name that is its own 8.3 name: a base of 1 to 8 characters, at most one dot, an extension
// of at most 3, nothing a short name cannot hold.
bool IsShortName(const char* name) {
  const char* dot = std::strchr(name, '.');
  const std::size_t length = std::strlen(name);
  const std::size_t base = dot != nullptr ? static_cast<std::size_t>(dot - name) : length;
  const std::size_t extension = dot != nullptr ? length - base - 1 : 0;
  if (base == 0 || base > 8 || extension > 3) return false;
  if (dot != nullptr && std::strchr(dot + 1, '.') != nullptr) return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (c != dot && !IsShortNameCharacter(*c)) return false;
  }
  return true;
}

// The alias Windows gives a long name: up to six characters of its base, "~1", and up to three
// of its last extension.
std::string ShortAlias(const char* name) {
  const char* lastDot = std::strrchr(name, '.');
  if (lastDot == name) lastDot = nullptr;  // a leading dot starts no extension
  const char* baseEnd = lastDot != nullptr ? lastDot : name + std::strlen(name);
  std::string alias;
  for (const char* c = name; c < baseEnd && alias.size() < 6; ++c) {
    if (IsShortNameCharacter(*c)) alias += AsciiUpper(*c);
  }
  alias += "~1";
  if (lastDot != nullptr) {
    std::string extension;
    for (const char* c = lastDot + 1; *c != '\0' && extension.size() < 3; ++c) {
      if (IsShortNameCharacter(*c)) extension += AsciiUpper(*c);
    }
    if (!extension.empty()) alias += "." + extension;
  }
  return alias;
}

bool MatchesName(const char* p, std::size_t pn, const char* name) {
  const std::size_t nn = std::strlen(name);
  if (Matches(p, pn, name, nn)) return true;
  // "name.*" takes "name" too.
  return pn >= 2 && p[pn - 2] == '.' && p[pn - 1] == '*' && Matches(p, pn - 2, name, nn);
}

}  // namespace

bool MatchesFilePattern(const char* pattern, const char* name) {
  std::size_t pn = std::strlen(pattern);
  while (pn > 0 && pattern[pn - 1] == '.') --pn;
  if (MatchesName(pattern, pn, name)) return true;
  if (IsShortName(name)) return false;
  const std::string alias = ShortAlias(name);
  return MatchesName(pattern, pn, alias.c_str());
}

bool PatternMatchesEverything(const char* pattern) {
  return std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0;
}

}  // namespace plat

// The version text as the tests expect it, from the one version number of
// the build (the project version, passed in as QUIBO_VERSION_STRING).
#pragma once

#include <string>

// "QUIBO Ver " and the version number, then E1h (code page 437).
inline std::string ExpectedVersionText() {
  return std::string("QUIBO Ver ") + QUIBO_VERSION_STRING + '\xE1';
}
// The same as a terminal shows it: E1h is the sharp s, U+00DF, in UTF-8.
inline std::string ExpectedVersionTextUtf8() {
  return std::string("QUIBO Ver ") + QUIBO_VERSION_STRING + "\xC3\x9F";
}

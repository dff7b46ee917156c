// The place in the source a call comes from, as the run-time error report
// names it. This is std::source_location where the standard library has it;
// clang before version 15 with libstdc++ lacks it (the library needs a
// compiler builtin that those versions do not have), and there a stand-in
// with the same two members is filled from __builtin_FILE and __builtin_LINE,
// which likewise take the place of the call when used as default arguments.
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
using SourceLocation = std::source_location;
#else
#include <cstdint>

class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          uint_least32_t line = __builtin_LINE()) noexcept {
    SourceLocation place;
    place.file_ = file;
    place.line_ = line;
    return place;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr uint_least32_t line() const noexcept { return line_; }

 private:
  const char* file_ = "";
  uint_least32_t line_ = 0;
};
#endif

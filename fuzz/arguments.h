#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace vexa::fuzz {

// One argument for each line. JavaScript's strings always arrive as valid UTF-8.
inline std::vector<std::string> split_arguments(ByteView input) {
  const std::string text = to_valid_utf8(as_text(input));
  const std::vector<std::string_view> lines = split_lines(text);
  return {lines.begin(), lines.end()};
}

}  // namespace vexa::fuzz

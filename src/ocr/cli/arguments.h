// What the two command lines share.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "base/number_text.h"
#include "base/result.h"
#include "ocr/request/language.h"

namespace vexa::ocr {

// Hands out the arguments of a command from left to right.
class ArgumentCursor {
 public:
  explicit ArgumentCursor(std::span<const std::string> arguments) : rest_(arguments) {}

  bool at_end() const { return rest_.empty(); }
  const std::string& peek() const { return rest_.front(); }

  const std::string& take() {
    const std::string& argument = peek();
    rest_ = rest_.subspan(1);
    return argument;
  }

  // The next argument, whatever it looks like.
  Result<std::string> take_value_of(std::string_view option) {
    if (at_end()) return fail("{} requires a value", option);
    return take();
  }

 private:
  std::span<const std::string> rest_;
};

// "-" alone is an operand: a standard stream.
constexpr bool looks_like_option(std::string_view argument) {
  return argument.size() > 1 && argument.starts_with('-');
}

template <std::unsigned_integral T>
Result<T> parse_unsigned(std::string_view text, std::string_view failure) {
  return required(parse_integer<T>(text), failure);
}

// Where the caller finds the primary model, when a directory was named.
inline std::optional<std::string> model_path_in(const std::optional<std::string>& directory,
                                                std::string_view language) {
  if (!directory) return std::nullopt;
  return fmt::format("{}/{}.traineddata", *directory, first_language(language));
}

}  // namespace vexa::ocr

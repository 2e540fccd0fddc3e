// Classifying, trimming and splitting UTF-8 text. Results are views of the argument.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alphanumeric(char c) { return is_ascii_digit(c) || is_ascii_alpha(c); }

// Unicode's White_Space property, and its general category Cc.
bool is_white_space(char32_t c);
constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

constexpr bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  for (const std::string_view choice : choices) {
    if (text == choice) return true;
  }
  return false;
}

// Without White_Space characters at the start, the end, or both.
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);

// The pieces between separators, empty ones included: there is always at least one.
std::vector<std::string_view> split(std::string_view text, char separator);

// What stands before and after the first separator.
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        char separator);

// The runs of characters that are not White_Space.
std::vector<std::string_view> split_white_space(std::string_view text);

// Lines ended by LF or CR LF, without their ends. The last line needs no end; an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

std::string to_ascii_lower(std::string_view text);

// `pattern` must not be empty.
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace vexa

/*
 * Trims, splits and rewrites text, giving views into the caller's bytes except where new text has
 * to be built. White space is judged by decoded character, so the trims and split_white_space rest
 * on span_length, while splitting at a separator and replacing search for plain bytes. split_lines
 * builds on split, and split on split_once.
 */
#include "base/text.h"

#include "base/utf8.h"

namespace vexa {
namespace {

// The length of the longest prefix whose characters all are, or all are not, white space.
std::size_t span_length(std::string_view text, bool white_space) {
  std::size_t length = 0;
  while (length < text.size()) {
    const Utf8Step step = decode_utf8_step(text.substr(length));
    if (is_white_space(step.code_point) != white_space) break;
    // A malformed sequence counts as U+FFFD, which is not white space, and has a length of at
    // least 1, so the loop always advances.
    length += step.length;
  }
  return length;
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_start(std::string_view text) { return text.substr(span_length(text, true)); }

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    std::size_t last = text.size() - 1;
    while (last > 0 && (text[last] & 0xC0) == 0x80) --last;
    // `last` now stands on the start of the last character. For the bytes 61 C2 A0 it went back
    // from 2 to 1, and as C2 A0 is white space, only 61 is kept.
    if (!trim_start(text.substr(last)).empty()) break;
    text = text.substr(0, last);
  }
  return text;
}

std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (const auto halves = split_once(text, separator)) {
    pieces.push_back(halves->first);
    text = halves->second;
  }
  pieces.push_back(text);
  return pieces;
}

std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text,
                                                                        char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + 1)};
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  // The word just stored is the front of `text`, so its size is the distance to skip.
  for (text = trim_start(text); !text.empty(); text = trim_start(text.substr(words.back().size()))) {
    words.push_back(text.substr(0, span_length(text, false)));
  }
  return words;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines = split(text, '\n');
  // The last piece has no LF after it, so a CR there is kept.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].ends_with('\r')) lines[i].remove_suffix(1);
  }
  // An empty last piece means that the text was empty or ended in LF: "a\n\n" gives "a" and "".
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::string to_ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string result;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern)) {
    result.append(text.substr(0, at)).append(replacement);
    // The search goes on behind the match, so a replacement is never searched itself: "aaa" with
    // "aa" replaced by "a" gives "aa".
    text.remove_prefix(at + pattern.size());
  }
  return result.append(text);
}

}  // namespace vexa

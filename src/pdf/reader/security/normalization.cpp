/*
 * Turns text into its NFKC form in three passes whose order matters: each character is replaced by
 * its decomposition, each run of combining marks is sorted by class, and the characters are then
 * joined again with the starter before them. The passes share tables that are searched by
 * bisection, so decompositions must be sorted by code point, the mark ranges by their ends, and
 * the compositions by first and then second character.
 */
#include "pdf/reader/security/normalization.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace vexa::pdf {
namespace {

struct Decomposition {
  char32_t code_point;
  std::uint16_t start;  // In decomposed_text.
  std::uint16_t length;
};

struct CombiningRange {
  char32_t first;
  char32_t last;
  std::uint8_t combining_class;
};

struct Composition {
  char32_t first;
  char32_t second;
  char32_t composed;
};

// Defines the sorted arrays decompositions, combining_ranges and compositions, and decomposed_text.
#include "unicode/normalization.inc"

// Hangul syllables need no decomposing: composition would only restore them.
void append_decomposed(std::u32string& text, char32_t c) {
  const auto* found = std::ranges::lower_bound(decompositions, c, {}, &Decomposition::code_point);
  if (found != std::end(decompositions) && found->code_point == c) {
    // The replacement is not looked up again, so an entry has to hold the full decomposition.
    text.append(&decomposed_text[found->start], found->length);
  } else {
    text.push_back(c);
  }
}

std::uint8_t combining_class(char32_t c) {
  // Finds the first range that does not end before c. If that range starts after c, then c lies in
  // a gap and has class 0.
  const auto* found = std::ranges::lower_bound(combining_ranges, c, {}, &CombiningRange::last);
  return found != std::end(combining_ranges) && found->first <= c ? found->combining_class : 0;
}

bool is_starter(char32_t c) { return combining_class(c) == 0; }

void reorder_marks(std::u32string& text) {
  for (auto run = text.begin(); run != text.end();) {
    run = std::find_if_not(run, text.end(), is_starter);
    const auto end = std::find_if(run, text.end(), is_starter);
    // The sort must be stable: marks of one class keep their order, because that order carries
    // meaning.
    std::ranges::stable_sort(run, end, {}, combining_class);
    run = end;
  }
}

// The Unicode Standard, 3.12.
std::optional<char32_t> compose_hangul(char32_t first, char32_t second) {
  constexpr char32_t syllables = 0xAC00;
  constexpr char32_t leading = 0x1100;
  constexpr char32_t vowels = 0x1161;
  constexpr char32_t trailing = 0x11A7;  // One before the first, standing for none.
  constexpr char32_t leading_count = 19;
  constexpr char32_t vowel_count = 21;
  constexpr char32_t trailing_count = 28;
  const auto within = [](char32_t c, char32_t base, char32_t count) { return c >= base && c < base + count; };

  if (within(first, leading, leading_count) && within(second, vowels, vowel_count)) {
    // U+1112 and U+1161 give (18 * 21 + 0) * 28 = 10584 above U+AC00, which is U+D558. A following
    // U+11AB then adds 4 and gives U+D55C.
    return syllables + ((first - leading) * vowel_count + (second - vowels)) * trailing_count;
  }
  const bool open_syllable = within(first, syllables, leading_count * vowel_count * trailing_count) &&
                             (first - syllables) % trailing_count == 0;
  if (open_syllable && within(second, trailing + 1, trailing_count - 1)) return first + (second - trailing);
  return std::nullopt;
}

std::optional<char32_t> compose_pair(char32_t first, char32_t second) {
  const auto pair_of = [](const Composition& entry) { return std::pair(entry.first, entry.second); };
  const auto* found = std::ranges::lower_bound(compositions, std::pair(first, second), {}, pair_of);
  if (found != std::end(compositions) && pair_of(*found) == std::pair(first, second)) return found->composed;
  return compose_hangul(first, second);
}

std::u32string compose(std::u32string_view text) {
  std::u32string composed;
  std::size_t starter = std::u32string::npos;
  for (const char32_t c : text) {
    // A character reaches the starter if it directly follows it or if the last mark kept has a
    // lower class. An equal class blocks it, and any mark kept in between blocks another starter.
    const bool reaches_starter =
        starter != std::u32string::npos &&
        (starter + 1 == composed.size() || combining_class(composed.back()) < combining_class(c));
    if (const auto pair = reaches_starter ? compose_pair(composed[starter], c) : std::nullopt) {
      composed[starter] = *pair;
      // A character that was joined is not kept, so it cannot block the next one.
      continue;
    }
    if (is_starter(c)) starter = composed.size();
    composed.push_back(c);
  }
  return composed;
}

}  // namespace

std::u32string to_nfkc(std::u32string_view text) {
  std::u32string decomposed;
  for (const char32_t c : text) append_decomposed(decomposed, c);
  reorder_marks(decomposed);
  return compose(decomposed);
}

}  // namespace vexa::pdf

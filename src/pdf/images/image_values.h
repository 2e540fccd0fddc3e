// Entries of image dictionaries. Any of them, and any of their elements, may be a reference.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

inline constexpr std::string_view image_over_budget = "image exceeds memory budget";

// Nothing when the entry is absent. Fails unless it is an array of exactly `count` finite numbers.
Result<std::optional<std::vector<double>>> read_numbers(PdfDocument& document, const PdfObject& dictionary,
                                                        std::string_view key, std::size_t count);

// Fails unless the entry is written in decimal digits, or is absent and has a `fallback`.
Result<std::uint64_t> read_unsigned(PdfDocument& document, const PdfObject& dictionary, std::string_view key,
                                    std::optional<std::uint64_t> fallback = {});

// False for anything but true.
Result<bool> read_flag(PdfDocument& document, const PdfObject& dictionary, std::string_view key);

}  // namespace vexa::pdf

#pragma once

#include <string>
#include <string_view>

namespace vexa::pdf {

// Normalization Form KC (Unicode Standard Annex #15), by the data of Unicode 16.
std::u32string to_nfkc(std::u32string_view text);

}  // namespace vexa::pdf

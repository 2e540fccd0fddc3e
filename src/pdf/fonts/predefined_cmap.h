// The built-in CMaps from Unicode to CIDs (ISO 32000-1, 9.7.5.2).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::pdf {

struct PredefinedCMap {
  enum class Form { ucs2, utf16 };

  // Sorted, disjoint ranges of ten big-endian bytes: first code (4), last code (4) and first CID (2).
  ByteView records;
  Form form = Form::ucs2;
};

// `name` is without its "/". Known are UniGB-UTF16-H, UniCNS-UTF16-H, UniKS-UTF16-H and UniKS-UCS2-H.
std::optional<PredefinedCMap> predefined_cmap(std::string_view name);

struct CidCode {
  std::uint32_t code = 0;  // Of a surrogate pair, the high unit is the upper half.
  std::uint16_t cid = 0;
  char32_t code_point = 0;

  bool operator==(const CidCode&) const = default;
};

// Takes one code off the front of `text`. Fails when it is cut short, ill-formed or not in the CMap.
Result<CidCode> next_cid_from_utf16(const PredefinedCMap& cmap, ByteView& text);

}  // namespace vexa::pdf

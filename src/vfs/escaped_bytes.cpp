/*
 * Turns arbitrary bytes into valid UTF-8 and back without loss. Bytes that are not valid UTF-8
 * become private-use characters, one for each byte, and decoding turns exactly those characters
 * back into bytes.
 */
#include "vfs/escaped_bytes.h"

#include <cstdint>

#include "base/utf8.h"

namespace vexa::vfs {
namespace {

// Byte 0xFF becomes U+E0FF, for instance.
constexpr char32_t escape_base = 0xE000;
constexpr char escape_lead_byte = '\xEE';  // Of U+E000 to U+EFFF.

// Escapes start at 0x80 because a byte below that is valid UTF-8 by itself.
bool is_escape(const Utf8Step& step) {
  return step.valid && step.code_point >= escape_base + 0x80 && step.code_point <= escape_base + 0xFF;
}

}  // namespace

std::string encode_escaped_bytes(std::string_view bytes) {
  // Without the lead byte no character can look like an escape, so valid text passes unchanged.
  if (bytes.find(escape_lead_byte) == std::string_view::npos && is_valid_utf8(bytes))
    return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Step step = decode_utf8_step(bytes);
    const std::string_view sequence = bytes.substr(0, step.length);
    // A character that looks like an escape is itself escaped, or it would come back as one byte.
    if (step.valid && !is_escape(step)) {
      text += sequence;
    } else {
      // U+E0FF in the input is the bytes EE 83 BF and becomes U+E0EE, U+E083, U+E0BF.
      for (const char byte : sequence) append_utf8(text, escape_base + static_cast<std::uint8_t>(byte));
    }
    bytes.remove_prefix(step.length);
  }
  return text;
}

std::string decode_escaped_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t lead = 0; (lead = text.find(escape_lead_byte)) != std::string_view::npos;) {
    const Utf8Step step = decode_utf8_step(text.substr(lead));
    if (is_escape(step)) {
      bytes.append(text.substr(0, lead)).push_back(static_cast<char>(step.code_point - escape_base));
    } else {
      // Other characters that share the lead byte are copied whole.
      bytes += text.substr(0, lead + step.length);
    }
    text.remove_prefix(lead + step.length);
  }
  bytes += text;
  return bytes;
}

}  // namespace vexa::vfs

// Writes JBIG2 streams, straight from the flowcharts of T.88.
#pragma once

#include <map>
#include <string>

#include "codecs/fixtures.h"
#include "codecs/jbig2/arithmetic_decoder.h"
#include "codecs/jbig2/bitmap.h"

namespace vexa::test {

// Annex E.2, with the procedures of Annex A. Families go by any name.
class MqEncoder {
 public:
  using Bitmap = codecs::jbig2::Jbig2Bitmap;
  using Offset = codecs::jbig2::Offset;

  // No value is written as a negative zero, which is the out-of-band code. The context is the bits
  // of this number written so far, after a leading one.
  MqEncoder& integer(const std::string& family, std::optional<int> value) {
    unsigned previous = 1;
    const auto put = [&](unsigned bit) {
      decision(family, previous, bit);
      // From 256 on, the leading one stays at bit 8, followed by the last eight bits only.
      previous = previous < 256 ? previous << 1 | bit : (previous << 1 & 511) | 256 | bit;
    };
    put(value.value_or(-1) < 0);
    unsigned rest = std::abs(value.value_or(0));
    // Each range starts where the one before ends, hence the subtraction. 9 does not fit in two
    // bits, so it gives 1 and leaves 5, then 0 and 0101. Magnitudes must stay below 4436.
    for (const int width : {2, 4, 6, 8, 12}) {
      put(rest >> width != 0);
      if (rest >> width == 0) {
        for (int bit = width; bit-- > 0;) put(rest >> bit & 1);
        break;
      }
      rest -= 1 << width;
    }
    return *this;
  }

  MqEncoder& symbol_id(unsigned id, int length) {
    // The context is the bits already written after a leading one: id 2 in three bits writes 0, 1,
    // 0 in contexts 1, 2, 5.
    for (int bit = length; bit-- > 0;) decision("ID", (id | 1 << length) >> (bit + 1), id >> bit & 1);
    return *this;
  }

  // A generic region, or with `reference` a refinement.
  MqEncoder& pixels(const Bitmap& bitmap, const std::vector<Offset>& neighbours,
                    const Bitmap* reference = nullptr, const std::vector<Offset>& reference_neighbours = {},
                    Offset shift = {}) {
    for (std::int64_t y = 0; y < bitmap.height; ++y) {
      for (std::int64_t x = 0; x < bitmap.width; ++x) {
        unsigned context = 0;
        // The context is only a key, so the order of neighbours is free, as long as calls that
        // share a family keep it.
        for (const auto [dx, dy] : neighbours) context = context << 1 | bitmap.pixel(x + dx, y + dy);
        for (const auto [dx, dy] : reference_neighbours)
          context = context << 1 | reference->pixel(x + dx - shift.x, y + dy - shift.y);
        decision(reference ? "GR" : "GB", context, bitmap.pixel(x, y));
      }
    }
    return *this;
  }

  // Ends the code, so it must come last. The placeholder in front is left out.
  Bytes finish() {
    const std::uint32_t top = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= top) c_ -= 0x8000;
    for (int i = 0; i < 2; ++i) {
      c_ <<= ct_;
      byte_out();
    }
    if (bytes_.back() != 0xFF) bytes_.push_back(0xFF);
    bytes_.push_back(0xAC);
    return {bytes_.begin() + 1, bytes_.end()};
  }

 private:
  void decision(const std::string& family, unsigned context, unsigned bit) {
    auto& [index, mps] = states_[{family, context}];
    const auto& state = codecs::jbig2::probability_states[index];
    a_ -= state.qe;
    // The likelier bit takes the upper part of the interval, unless that part has become the
    // smaller one; then the two swap.
    if ((bit == mps) == (a_ >= state.qe)) {
      c_ += state.qe;
    } else {
      a_ = state.qe;
    }
    if (a_ >= 0x8000) return;
    index = bit == mps ? state.next_mps : state.next_lps;
    if (bit != mps) mps ^= state.switches;
    for (; a_ < 0x8000; a_ <<= 1) {
      c_ <<= 1;
      if (--ct_ == 0) byte_out();
    }
  }

  void byte_out() {
    // A carry goes into the byte before, but never into 0xFF. After 0xFF only seven new bits
    // follow, and the top bit of that byte takes the carry.
    if (bytes_.back() != 0xFF && c_ >= 1 << 27) {
      ++bytes_.back();
      c_ -= 1 << 27;
    }
    ct_ = bytes_.back() == 0xFF ? 7 : 8;
    bytes_.push_back(c_ >> (27 - ct_));
    c_ &= (1U << (27 - ct_)) - 1;
  }

  // A context not seen before starts at index 0 and expects a 0.
  std::map<std::pair<std::string, unsigned>, std::pair<unsigned, unsigned>> states_;
  Bytes bytes_ = {0};  // The byte before the first.
  std::uint32_t a_ = 0x8000;
  std::uint32_t c_ = 0;
  int ct_ = 12;
};

// Segments, numbered from 0. Each body is given as fields in hexadecimal, then coded data.
class Jbig2Stream {
 public:
  // A row takes 11 bytes, with five spare bits.
  static constexpr int width = 83;
  static constexpr int height = 40;

  Jbig2Stream& page(int flags = 0) {
    return segment(48, {}, fmt::format("{:08X} {:08X} 00000000 00000000 {:02X} 0000", width, height, flags));
  }

  Jbig2Stream& segment(int type, const Bytes& referred, std::string_view fields, ByteView coded = {}) {
    const Bytes head = from_hex(fields);
    // The count fills the top three bits, so at most four segments can be referred to, by one byte
    // each.
    append(bytes,
           from_hex(fmt::format("{:08X} {:02X} {:02X} {} 01 {:08X}", count_++, type, referred.size() << 5,
                                hex_encode_upper(referred), head.size() + coded.size())));
    append(bytes, head);
    append(bytes, coded);
    return *this;
  }

  // As large as the page, and so partly beyond it.
  Jbig2Stream& region(int type, const Bytes& referred, std::string_view fields, ByteView coded = {},
                      int combination = 0) {
    // At column 3 and row 1.
    return segment(
        type, referred,
        fmt::format("{:08X} {:08X} 00000003 00000001 {:02X} {}", width, height, combination, fields), coded);
  }

  Bytes bytes;

 private:
  int count_ = 0;
};

}  // namespace vexa::test

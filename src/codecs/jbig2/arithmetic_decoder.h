// The MQ decoder of T.88, Annex E, and the integer procedures of Annex A.
#pragma once

#include <array>

#include "base/bytes.h"
#include "codecs/jbig2/budget.h"
#include "codecs/jbig2/fields.h"

namespace vexa::codecs::jbig2 {

struct ProbabilityState {
  std::uint16_t qe;
  std::uint8_t next_mps;
  std::uint8_t next_lps;
  std::uint8_t switches;
};

// Table E.1.
inline constexpr ProbabilityState probability_states[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

// The sets of contexts, by the standard's names.
enum class Family {
  gb,
  gr,
  iaid,
  iadh,
  iadw,
  iaex,
  iaai,
  iadt,
  iafs,
  iads,
  iait,
  iari,
  iardw,
  iardh,
  iardx,
  iardy,
  count
};

// Serves one segment. Past the end of its data it reads ones for ever: only the budget ends a runaway.
class MqDecoder {
 public:
  // Fails for empty data.
  static Result<MqDecoder> start(ByteView data, Jbig2Budget& budget);

  Jbig2Budget& budget() const { return *budget_; }

  // The 65,536 context states of a family, which is paid for when it is first asked for.
  Result<std::uint8_t*> contexts(Family family);

  // One decision. The caller pays a step for it.
  unsigned decode_bit(std::uint8_t& context) {
    const ProbabilityState& state = probability_states[context >> 1];
    const unsigned mps = context & 1;
    a_ -= state.qe;
    bool is_lps = a_ < state.qe;  // The two intervals are exchanged when that of the MPS is the smaller.
    if (c_ >> 16 < state.qe) {
      is_lps = !is_lps;
      a_ = state.qe;
    } else {
      c_ -= std::uint32_t{state.qe} << 16;
      if (a_ >= 0x8000) [[likely]]
        return mps;
    }
    context = is_lps ? state.next_lps << 1 | (mps ^ state.switches) : state.next_mps << 1 | mps;
    renormalize();
    return is_lps ? mps ^ 1 : mps;
  }

  // A.2. A number beyond 32 bits counts as out of band.
  Result<IntegerResult> decode_integer(Family family);

  // For the fields in which out of band has no meaning, and counts as 0.
  Result<std::int32_t> decode_value(Family family) { return TRY(decode_integer(family)).value_or(0); }

  // A.3.
  Result<std::uint32_t> decode_symbol_id(unsigned code_length);

 private:
  MqDecoder(ByteView data, Jbig2Budget& budget);

  void byte_in();
  void renormalize();

  ByteView data_;
  Jbig2Budget* budget_;
  std::size_t position_ = 0;
  std::uint32_t c_ = 0;
  std::uint32_t a_ = 0x8000;
  unsigned ct_ = 0;
  std::array<Bytes, static_cast<std::size_t>(Family::count)> families_;  // Each state is (index << 1) | MPS.
};

}  // namespace vexa::codecs::jbig2

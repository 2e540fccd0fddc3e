/*
 * Turns fax codes into packed rows, one row at a time. For each row the decoder first consumes
 * what the coding puts before it, which also settles whether the row is one- or two-dimensional,
 * then reads codes through lookup tables built at compile time and paints the black runs. A
 * two-dimensional row is read against the row decoded just before it, so rows must be done in
 * order. All of this shares one bit reader, which is left just after the last row, where the
 * region decoder looks for its closing code.
 */
#include "codecs/fax/decoder.h"

#include "base/arithmetic.h"
#include "codecs/fax/changes.h"

namespace vexa::codecs {
namespace {

using namespace fax;

constexpr std::string_view truncated = "truncated fax data";
constexpr std::string_view invalid_code = "invalid or truncated fax code";

// What each string of `Bits` bits begins with.
template <unsigned Bits>
class CodeLookup {
 public:
  // Lies below the vertical offsets, the only other negative values in these tables, so one
  // integer can carry a run, a mode or a failure.
  static constexpr int invalid = -100;

  // Fills the entry of every bit string that begins with the code, so that one look suffices. A
  // 4-bit code among 7-bit strings leaves 3 spare bits and takes 8 entries. The code must not be
  // longer than `Bits`.
  constexpr void add(Code code, int value) {
    const unsigned spare = Bits - code.length;
    for (unsigned rest = 0; rest < 1U << spare; ++rest) {
      entries_[code.bits << spare | rest] = {static_cast<std::int16_t>(value), code.length};
    }
  }

  // A string that begins with no code finds an untouched entry, which is invalid and has length 0.
  // A code that the reader cannot skip in full is invalid too.
  int read(BitReader& bits) const {
    const Entry entry = entries_[bits.peek(Bits)];
    return bits.skip(entry.length) ? entry.value : invalid;
  }

 private:
  struct Entry {
    std::int16_t value = invalid;
    std::uint8_t length = 0;
  };
  std::array<Entry, 1 << Bits> entries_{};
};

constexpr auto run_lookups = [] {
  std::array<CodeLookup<13>, 2> lookups;
  for (const Color color : {white, black}) {
    // Goes through the terminating runs one by one and then through the make-up runs: 0, 1, up to
    // 63, then 64, 128 and so on.
    for (unsigned run = 0; run <= longest_make_up; run += run < make_up_unit ? 1 : make_up_unit) {
      lookups[color].add(run_code(color, run), static_cast<int>(run));
    }
  }
  return lookups;
}();

// The vertical modes go by their offsets.
constexpr int pass = max_vertical_offset + 1;
constexpr int horizontal = max_vertical_offset + 2;
constexpr auto mode_lookup = [] {
  CodeLookup<7> lookup;
  lookup.add(pass_mode, pass);
  lookup.add(horizontal_mode, horizontal);
  // Relies on `vertical_modes` being in order of offset, from the most negative up. The encoder
  // indexes it in the same way.
  int offset = -max_vertical_offset;
  for (const Code code : vertical_modes) lookup.add(code, offset++);
  return lookup;
}();

// Paints the pixels from `start` up to but not including `end`. It only sets bits, so the row must
// begin white. For 3 to 13 the first byte gets 0x1F and the second 0xF8. An empty run has to leave
// early, as `end - 1` would wrap round at 0.
inline void paint_run(std::uint8_t* row, std::uint64_t start, std::uint64_t end, Color color) {
  if (color == white || start == end) return;
  std::uint8_t* first = row + start / 8;
  std::uint8_t* const last = row + (end - 1) / 8;
  std::uint8_t mask = 0xFF >> start % 8;
  for (; first != last; mask = 0xFF) *first++ |= mask;
  *last |= mask & 0xFF80 >> (end - 1) % 8;
}

// Consumes eleven or more zeros and a one, or else nothing.
Result<bool> skip_end_of_line(BitReader& bits, StopPacer& pacer) {
  // Works on a copy, so that zeros which turn out to belong to an ordinary code are still there
  // for the row.
  BitReader ahead = bits;
  // Fill may be of any length, so whole words of zeros are skipped first. The word left after that
  // has a one in it, which keeps the next skip to 32 bits at most.
  while (ahead.peek(32) == 0) {
    TRY(pacer.advance());
    if (!ahead.skip(32)) return fail(truncated);
  }
  if (!ahead.skip(std::countl_zero(ahead.peek(32)) + 1)) return fail(truncated);
  if (ahead.position() - bits.position() < end_of_line.length) return false;
  bits = ahead;
  return true;
}

class Decoder {
 public:
  Decoder(ByteView data, const FaxParameters& parameters, std::uint64_t columns, const StopTest& stop)
      : bits_(data),
        parameters_(parameters),
        columns_(saturating_cast<std::int64_t>(columns)),
        pacer_(stop) {}

  Result<Bytes> decode(std::uint64_t size, std::uint64_t byte_limit) {
    if (columns_ == 0) return fail("fax image has no columns");
    if (size > byte_limit) return fail("fax image exceeds byte limit");
    const std::size_t row_length = ceil_div(columns_, 8);
    // Zero columns were refused above, or this would divide by zero.
    if (size % row_length != 0) return fail("fax image size is not whole rows");
    Bytes rows(size);
    ByteView reference;
    for (std::size_t start = 0; start < size; start += row_length) {
      TRY(pacer_.advance(row_length));
      const bool two_dimensional = TRY(start_row(start == 0));
      TRY(two_dimensional ? decode_2d_row(&rows[start], reference) : decode_1d_row(&rows[start]));
      // The view stays valid because `rows` has its full size from the start. The first row has an
      // empty reference, which counts as white.
      reference = ByteView(rows).subspan(start, row_length);
    }
    return rows;
  }

  BitReader& bits() { return bits_; }

 private:
  // Reads what precedes a row, and tells whether the row is two-dimensional.
  Result<bool> start_row(bool first) {
    switch (parameters_.coding) {
      case FaxCoding::modified_huffman: bits_.align_to_byte(); return false;
      case FaxCoding::group4: return true;
      case FaxCoding::group3_1d:
      case FaxCoding::group3_2d:
        if (!TRY(skip_end_of_line(bits_, pacer_))) return fail("missing fax end-of-line code");
        return parameters_.coding == FaxCoding::group3_2d ? read_tag() : false;
      case FaxCoding::k_selected: break;
    }
    if (parameters_.k < 0) {
      if (parameters_.encoded_byte_align) bits_.align_to_byte();
      return true;
    }
    const bool found = TRY(skip_optional_end_of_line());
    if (!found && parameters_.end_of_line) return fail("missing fax end-of-line code");
    // The first row decides for the rest: if it had an end-of-line code, later byte-aligned rows
    // look for one before they align.
    if (first) expects_end_of_line_ = found;
    return parameters_.k > 0 ? read_tag() : false;
  }

  // Fill makes an end-of-line code end on a byte boundary, so aligning first could eat some of its zeros. But
  // where there are no such codes, fill and the start of a row could pass for one.
  Result<bool> skip_optional_end_of_line() {
    if (parameters_.encoded_byte_align) {
      if (expects_end_of_line_ && TRY(skip_end_of_line(bits_, pacer_))) return true;
      bits_.align_to_byte();
    }
    return skip_end_of_line(bits_, pacer_);
  }

  Result<bool> read_tag() { return TRY(required(bits_.read(1), truncated)) == 0; }

  // Paints the run that starts at `start`, and returns its end.
  Result<std::int64_t> decode_run(std::uint8_t* row, std::int64_t start, Color color) {
    std::int64_t end = start;
    int part = 0;
    // Make-up codes add up until a terminating code, below 64, closes the run: 200 is 192 and then
    // 8. Each part is checked against the row's width, so nothing is painted past its end.
    do {
      part = run_lookups[color].read(bits_);
      if (part < 0) return fail(invalid_code);
      end += part;
      if (end > columns_) return fail("fax run exceeds its row");
    } while (part >= static_cast<int>(make_up_unit));
    paint_run(row, start, end, color);
    return end;
  }

  Status decode_1d_row(std::uint8_t* row) {
    std::int64_t a0 = TRY(decode_run(row, 0, white));
    // Only the opening white run may be empty, for a row that begins black. Refusing later ones
    // makes each turn move `a0` forward, so the loop ends.
    for (Color color = black; a0 < columns_; color = opposite(color)) {
      TRY(pacer_.advance());
      const std::int64_t a1 = TRY(decode_run(row, a0, color));
      if (a1 == a0) return fail("empty fax run");
      a0 = a1;
    }
    return {};
  }

  Status decode_2d_row(std::uint8_t* row, ByteView reference_row) {
    ReferenceRow reference(reference_row, columns_);
    Color color = white;
    // Starting at -1 lets a change at pixel 0 count as lying after `a0`. Painting uses `start`
    // instead, which is 0 there.
    for (std::int64_t a0 = -1; a0 < columns_;) {
      TRY(pacer_.advance());
      const auto [b1, b2] = reference.find_reference_changes(a0, color);
      const std::int64_t start = std::max<std::int64_t>(a0, 0);
      const int mode = mode_lookup.read(bits_);
      if (mode == horizontal) {
        const std::int64_t a1 = TRY(decode_run(row, start, color));
        a0 = TRY(decode_run(row, a1, opposite(color)));
        // One of the two runs may be empty, but if both are, the row has not moved on.
        if (a0 == start) return fail("empty fax run");
      } else if (mode == pass) {
        // The run goes on below b2 in the same color, so the color is kept for the next code.
        paint_run(row, start, a0 = b2, color);
      } else {
        // Has to come before the sum below, where a negative mode is a valid offset: with b1 at
        // 20, -2 puts a1 at 18.
        if (mode == mode_lookup.invalid) return fail(invalid_code);
        const std::int64_t a1 = b1 + mode;
        // Going back would break the reference row's rule that a0 only moves forward.
        if (a1 <= a0 || a1 > columns_) return fail("fax run exceeds its row");
        paint_run(row, start, a0 = a1, color);
        color = opposite(color);
      }
    }
    return {};
  }

  BitReader bits_;
  FaxParameters parameters_;
  std::int64_t columns_;
  StopPacer pacer_;
  bool expects_end_of_line_ = false;
};

}  // namespace

Result<Bytes> ccitt_fax_decode(ByteView data, const FaxParameters& parameters, std::uint64_t columns,
                               std::uint64_t expected_size, std::uint64_t byte_limit, const StopTest& stop) {
  return Decoder(data, parameters, columns, stop).decode(expected_size, byte_limit);
}

Result<MmrRegion> mmr_decode_region(ByteView data, std::uint64_t width, std::uint64_t height,
                                    std::uint64_t byte_limit, const StopTest& stop) {
  const std::uint64_t size =
      TRY(required(checked_mul(ceil_div(width, 8), height), "fax image exceeds byte limit"));
  Decoder decoder(data, {FaxCoding::group4}, width, stop);
  Bytes rows = TRY(decoder.decode(size, byte_limit));
  // The end-of-block code is two end-of-line codes in a row, with no fill before or between them.
  for (int i = 0; i < 2; ++i) {
    if (decoder.bits().read(end_of_line.length) != end_of_line.bits)
      return fail("missing fax end-of-block code");
  }
  return MmrRegion{std::move(rows), data.size() - decoder.bits().rest().size()};
}

}  // namespace vexa::codecs

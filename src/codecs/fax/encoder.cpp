/*
 * Codes packed rows as fax data, each as alternating runs or, for Group 4, by its differences from
 * the row before. The changes of color are read from the row as they are needed, and each code
 * goes through one bit writer into the output. The limit and the stop test are looked at between
 * codes, and an encoder serves for a single image because its output is moved out at the end.
 */
#include "codecs/fax/encoder.h"

#include <cstdlib>

#include "base/arithmetic.h"
#include "base/bit_writer.h"
#include "codecs/fax/changes.h"

namespace vexa::codecs {
namespace {

using namespace fax;

class Encoder {
 public:
  Encoder(std::uint64_t columns, std::uint64_t byte_limit, const StopTest& stop)
      : columns_(saturating_cast<std::int64_t>(columns)), byte_limit_(byte_limit), pacer_(stop) {}

  Result<Bytes> encode(ByteView rows, FaxEncoding encoding) && {
    const std::size_t row_length = ceil_div(columns_, 8);
    // A last part shorter than a row is left out. The columns must not be 0, as the loop would
    // then not advance.
    for (ByteView reference; rows.size() >= row_length; rows = rows.subspan(row_length)) {
      TRY(pacer_.advance(row_length));
      const ByteView row = rows.first(row_length);
      if (encoding == FaxEncoding::group3) write(end_of_line);
      TRY(encoding == FaxEncoding::group4 ? encode_2d_row(row, reference) : encode_1d_row(row));
      if (encoding == FaxEncoding::modified_huffman) writer_.fill_byte();
      reference = row;
    }
    if (encoding == FaxEncoding::group4) {
      write(end_of_line);
      write(end_of_line);
    }
    // The last bits have to be flushed first, so that the check below counts them.
    writer_.fill_byte();
    TRY(check_limits());
    return std::move(output_);
  }

 private:
  void write(Code code) { writer_.write(code.bits, code.length); }

  Status check_limits() {
    if (output_.size() > byte_limit_) return fail("output byte limit exceeded");
    return pacer_.advance();
  }

  void emit_run_codes(Color color, std::uint64_t run) {
    // With make-up codes in steps of 64 up to 2560, a run of 5200 becomes 2560, 2560, 64 and then
    // 16. The terminating code is written even for 0, since the decoder reads on until it meets
    // one.
    while (run >= make_up_unit) {
      const auto part =
          static_cast<unsigned>(std::min<std::uint64_t>(run - run % make_up_unit, longest_make_up));
      write(run_code(color, part));
      run -= part;
    }
    write(run_code(color, static_cast<unsigned>(run)));
  }

  Status encode_1d_row(ByteView row) {
    ChangeList changes(row, columns_);
    Color color = white;
    for (std::int64_t a0 = 0; a0 < columns_; color = opposite(color)) {
      // A row that begins black has its first change at 0, which gives the empty white run that
      // the decoder expects.
      const std::int64_t a1 = changes.next();
      emit_run_codes(color, a1 - a0);
      a0 = a1;
      TRY(check_limits());
    }
    return {};
  }

  // T.4, Figure 7.
  Status encode_2d_row(ByteView row, ByteView reference_row) {
    ChangeList changes(row, columns_);
    ReferenceRow reference(reference_row, columns_);
    Color color = white;
    for (std::int64_t a0 = -1, a1 = changes.next(); a0 < columns_;) {
      const auto [b1, b2] = reference.find_reference_changes(a0, color);
      // The reference run ends before a1, so it is passed over. a1 and the color still stand for
      // the next turn.
      if (b2 < a1) {
        write(pass_mode);
        a0 = b2;
        continue;
      }
      if (std::abs(a1 - b1) <= max_vertical_offset) {
        write(vertical_modes[a1 - b1 + max_vertical_offset]);
        a0 = a1;
        color = opposite(color);
      } else {
        // Both runs are coded here, so the color is the same again after a2.
        const std::int64_t a2 = changes.next();
        write(horizontal_mode);
        emit_run_codes(color, a1 - std::max<std::int64_t>(a0, 0));
        emit_run_codes(opposite(color), a2 - a1);
        a0 = a2;
      }
      a1 = changes.next();
      TRY(check_limits());
    }
    return {};
  }

  std::int64_t columns_;
  std::uint64_t byte_limit_;
  StopPacer pacer_;
  Bytes output_;
  BitWriter writer_{output_};
};

}  // namespace

Result<Bytes> ccitt_encode(ByteView rows, std::uint64_t columns, FaxEncoding encoding,
                           std::uint64_t byte_limit, const StopTest& stop) {
  if (columns == 0) return fail("fax image has no columns");
  return Encoder(columns, byte_limit, stop).encode(rows, encoding);
}

}  // namespace vexa::codecs

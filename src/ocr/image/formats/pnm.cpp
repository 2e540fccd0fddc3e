// The Netpbm formats: PBM, PGM and PPM, plain (P1 to P3) and raw (P4 to P6), and PAM (P7).
#include <algorithm>
#include <array>

#include "base/byte_reader.h"
#include "base/number_text.h"
#include "ocr/image/formats/formats.h"

namespace vexa::ocr {
namespace {

constexpr std::uint32_t max_sample_value = 65535;

constexpr bool is_blank(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

class PnmFile final : public ImageFile {
 public:
  explicit PnmFile(ByteView bytes) : reader_(bytes, truncated_image) {}

  Status read_header() {
    const char kind = static_cast<char>(TRY(reader_.bytes(2))[1]);
    is_plain_ = kind <= '3';
    is_bitmap_ = kind == '1' || kind == '4';
    if (kind == '7') {
      TRY(read_pam_fields());
    } else {
      channels_ = kind == '3' || kind == '6' ? 3 : 1;
      size_.width = TRY(number());
      size_.height = TRY(number());
      // Bitmaps have no maximum in their header. With 1, plain ones go through the same scaling as
      // other samples.
      max_value_ = is_bitmap_ ? 1 : TRY(number());
    }
    // Zero would be a divisor in scale_sample. A PAM header that lacks MAXVAL or DEPTH leaves a 0
    // and is refused by these two checks.
    if (max_value_ == 0 || max_value_ > max_sample_value) return fail("invalid PNM maximum value");
    if (channels_ == 0 || channels_ > 4) return fail("unsupported PAM depth");
    // A comment may follow the last header field directly; its line break is then the one blank.
    // Skipping more blanks would eat raw samples that happen to have the same byte values.
    skip_comment();
    return reader_.skip(1);  // One blank ends the header.
  }

  ImageSize size() const override { return size_; }

  Result<Image> decode(const DecodeLimits& limits) override {
    // Indexed by channel count less one. Gray with alpha has no layout of its own, so it gets RGBA
    // rows and is widened in place.
    constexpr std::array layouts = {PixelLayout::gray, PixelLayout::rgba, PixelLayout::rgb,
                                    PixelLayout::rgba};
    Image image = TRY(allocate_image(size_, layouts[channels_ - 1], limits));
    StopPacer pacer(limits.stop);
    for (std::size_t y = 0; y < size_.height; ++y) {
      const MutableByteView row = image.row(y);
      TRY(pacer.advance(row.size()));
      // With 2 channels this fills only the first half of the row: 6 of 12 bytes for a width of 3.
      TRY(read_samples(row.first(std::size_t{size_.width} * channels_)));
      if (channels_ == 2) widen_gray_alpha(row);
    }
    return image;
  }

 private:
  Status read_pam_fields() {
    // Fields may come in any order, and a repeated one overwrites the earlier value.
    for (std::string_view field = TRY(word()); field != "ENDHDR"; field = TRY(word())) {
      if (field == "WIDTH") {
        size_.width = TRY(number());
      } else if (field == "HEIGHT") {
        size_.height = TRY(number());
      } else if (field == "DEPTH") {
        channels_ = TRY(number());
      } else if (field == "MAXVAL") {
        max_value_ = TRY(number());
      } else if (field != "TUPLTYPE") {
        return fail("invalid PAM header");
      } else if (const std::string_view type = TRY(word()); !type.starts_with("BLACKANDWHITE") &&
                                                            !type.starts_with("GRAYSCALE") &&
                                                            !type.starts_with("RGB")) {
        // The type is only checked, by its prefix, so that RGB_ALPHA passes too. DEPTH alone
        // decides the layout.
        return fail("unsupported PAM tuple type");
      }
    }
    return {};
  }

  Status read_samples(MutableByteView samples) {
    if (is_bitmap_ && !is_plain_) {
      const ByteView bits = TRY(reader_.bytes(ceil_div(samples.size(), 8)));
      // Rows start on a whole byte, and a set bit is black. Sample 10 is read from byte 1 with the
      // mask 0x80 >> 2 = 0x20.
      for (std::size_t x = 0; x < samples.size(); ++x) samples[x] = (bits[x / 8] & 0x80 >> x % 8) ? 0 : 255;
    } else if (!is_plain_ && max_value_ == 255) {
      std::ranges::copy(TRY(reader_.bytes(samples.size())), samples.begin());
    } else {
      for (std::uint8_t& sample : samples) {
        const std::uint32_t value = TRY(next_sample());
        // This keeps the scaled result within a byte. With a maximum of 15, a sample of 7 becomes
        // (7 * 255 + 7) / 15 = 119.
        if (value > max_value_) return fail("PNM sample out of range");
        sample = scale_sample(value, max_value_);
      }
    }
    return {};
  }

  Result<std::uint32_t> next_sample() {
    if (is_bitmap_) {  // Its digits need no blanks between them, and 1 is black.
      skip_blanks();
      // The digit 0 gives 1, which scales to white, and 1 gives 0. Another character gives more
      // than 1, as 2 gives 3, and fails the range check in read_samples.
      return TRY(reader_.byte()) ^ std::uint32_t{'1'};
    }
    if (is_plain_) return number();
    // Raw samples take two bytes, the high one first, once the maximum is over 255.
    return max_value_ > 255 ? TRY(reader_.be<std::uint16_t>()) : TRY(reader_.byte());
  }

  // From pairs at the start of the row to RGBA.
  static void widen_gray_alpha(MutableByteView row) {
    // Runs backwards because pixel x is read at 2x and written at 4x. Going forwards, pixel 0
    // would overwrite bytes 2 and 3, the pair of pixel 1, before they are read.
    for (std::size_t x = row.size() / 4; x-- > 0;) {
      const std::uint8_t gray = row[2 * x];
      row[4 * x + 3] = row[2 * x + 1];
      std::fill_n(&row[4 * x], 3, gray);
    }
  }

  template <typename Predicate>
  ByteView take_while(Predicate predicate) {
    const ByteView rest = reader_.rest();
    // The count never exceeds what is left, so the result is unwrapped without a check.
    return *reader_.bytes(std::ranges::find_if_not(rest, predicate) - rest.begin());
  }

  bool skip_comment() {
    if (!as_text(reader_.rest()).starts_with('#')) return false;
    // The line break itself stays unread, for skip_blanks or for the one blank that ends the
    // header.
    take_while([](std::uint8_t c) { return c != '\n' && c != '\r'; });
    return true;
  }

  void skip_blanks() {
    do {
      // Repeats because more blanks and comments may follow a comment.
      take_while(is_blank);
    } while (skip_comment());
  }

  Result<std::string_view> word() {
    skip_blanks();
    if (reader_.at_end()) return fail(truncated_image);
    // After skip_blanks the next byte is neither a blank nor a comment sign, so a word has at
    // least one character and the header loop always moves on.
    return as_text(take_while([](std::uint8_t c) { return !is_blank(c) && c != '#'; }));
  }

  Result<std::uint32_t> number() {
    return required(parse_integer<std::uint32_t>(TRY(word())), "invalid number in a PNM file");
  }

  ByteReader reader_;
  ImageSize size_;
  std::uint32_t channels_ = 0;
  std::uint32_t max_value_ = 0;
  bool is_plain_ = false;
  bool is_bitmap_ = false;
};

}  // namespace

Result<std::unique_ptr<ImageFile>> open_pnm(ByteView bytes) { return open_as<PnmFile>(bytes); }

}  // namespace vexa::ocr

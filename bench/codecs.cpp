// Our codecs against the system's libraries, on a letter page of text at 300 dpi.
#include <zlib.h>

#include <cmath>

#include "codecs/checksums.h"
#include "codecs/deflate.h"
#include "codecs/fax/decoder.h"
#include "codecs/jpeg/decoder.h"
#include "codecs/libjpeg.h"
#include "codecs/libtiff.h"
#include "support/host.h"
#include "support/ratio.h"

namespace {

using namespace vexa;
using namespace vexa::codecs;
using bench::compare;

// Times JPEG and Group 4 decoding, deflate and two checksums against libjpeg-turbo, libtiff and
// zlib. One page of gray levels feeds them: tinted and noisy for JPEG, cut to one bit a pixel for
// fax, tinted without noise for zlib. Encoded inputs are prepared before the timed lambdas run, so
// a decoder is not charged for the encoding. The third value given to `compare` is the highest
// ratio allowed, the fourth the number of rounds.
constexpr std::size_t width = 2550;
constexpr std::size_t height = 3300;

// Lines of made-up letters: rings of varying size with soft edges, some with a stem. 255 is paper.
Bytes page_levels() {
  Bytes levels(width * height, 255);
  std::mt19937 random(1);
  for (std::size_t top = 250; top < height - 300; top += 54) {
    for (std::size_t left = 250; left < width - 280; left += 23) {
      // Values below 10 draw nothing, so about one letter in six is a space.
      const unsigned letter = random() % 60;
      for (int y = 0; y < 40 && letter >= 10; ++y) {
        for (int x = 0; x < 23; ++x) {
          // Distance from a ring's stroke, whose radius is 6 to 8 pixels before the vertical
          // scaling.
          const double to_ring =
              std::abs(std::hypot(x - 11, (y - 24) * (0.6 + letter / 200.0)) - 6 - letter % 3);
          const double to_ink =
              letter % 2 == 0 ? std::min(to_ring, std::abs(x - 3.0 - letter % 16)) : to_ring;
          // Within 1 pixel of the stroke is black and from 2 pixels on is paper; a distance of 1.5
          // gives about 127.
          levels[(top + y) * width + left + x] = saturating_cast<std::uint8_t>(255 * (to_ink - 1));
        }
      }
    }
  }
  return levels;
}

// Tinted, and with up to `grain` levels of a scanner's noise.
test::Picture page_picture(const Bytes& levels, unsigned grain) {
  test::Picture picture{width, height, test::noise(4 * levels.size(), grain + 1)};
  // The four channels of paper get 240, 232, 224 and 216, so 12 levels of noise reach 252 at most
  // and a byte does not wrap.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] += levels[i / 4] * (240 - 8 * (i % 4)) / 255;
  return picture;
}

void compare_jpeg(const Bytes& levels) {
  const test::Picture scan = page_picture(levels, 12);
  const auto run = [&](std::string_view work, auto adjust) {
    const Bytes file = test::write_by_libjpeg(scan, adjust);
    compare(
        {work, "libjpeg-turbo", 4}, [&] { return decode_jpeg(file, unlimited).value().pixels; },
        [&] { return test::read_by_libjpeg(file); });
  };
  run("JPEG decoding, colour", [](jpeg_compress_struct&) {});
  run("JPEG decoding, gray", [](jpeg_compress_struct& jpeg) { jpeg_set_colorspace(&jpeg, JCS_GRAYSCALE); });
  run("JPEG decoding, progressive", [](jpeg_compress_struct& jpeg) { jpeg_simple_progression(&jpeg); });
}

void compare_fax(const Bytes& levels) {
  const std::size_t stride = ceil_div(width, 8);
  Bytes rows(stride * height);
  // The leftmost pixel is the highest bit and dark is 1: x = 10 sets bit 5 of its row's second
  // byte.
  for (std::size_t i = 0; i < levels.size(); ++i)
    rows[i / width * stride + i % width / 8] |= (levels[i] < 128) << (7 - i % width % 8);
  const test::ScratchDirectory scratch;
  const std::string path = scratch.path("page.tif");
  const Bytes strip = test::strip_by_libtiff(path, rows, width, COMPRESSION_CCITTFAX4);
  const test::TiffFile file = test::open_tiff(path);
  compare(
      {"Group 4 decoding", "libtiff", 1.5, 25},
      [&] { return ccitt_fax_decode(strip, {FaxCoding::group4}, width, rows.size(), unlimited).value(); },
      [&] { return test::samples_by_libtiff(file.get()); });
}

void compare_with_zlib(const Bytes& bytes) {
  compare(
      {"deflate", "zlib level 6", 1.5, 3}, [&] { return zlib_compress(bytes).value(); },
      [&] {
        // `compress2` reads the buffer's capacity from `size` and leaves the compressed length
        // there, which serves as the result.
        uLongf size = compressBound(bytes.size());
        const auto output = std::make_unique_for_overwrite<Bytef[]>(size);
        compress2(output.get(), &size, bytes.data(), bytes.size(), 6);
        return size;
      });
  compare(
      {"CRC-32", "zlib", 2}, [&] { return crc32_ieee(bytes); },
      [&] { return crc32_z(0, bytes.data(), bytes.size()); });
  // An empty Adler-32 is 1, whereas a CRC-32 starts from 0.
  compare(
      {"Adler-32", "zlib", 2}, [&] { return adler32_update(bytes); },
      [&] { return adler32_z(1, bytes.data(), bytes.size()); });
}

}  // namespace

int main() {
  const Bytes levels = page_levels();
  compare_jpeg(levels);
  compare_fax(levels);
  compare_with_zlib(page_picture(levels, 0).pixels);
}

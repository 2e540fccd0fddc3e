// Turning the samples of a 300-dpi scan into RGBA, against copying the result.
#include "base/arithmetic.h"
#include "pdf/images/decoded_image.h"
#include "support/pdf_builder.h"
#include "support/ratio.h"

namespace vexa::bench {
namespace {

// Times the decoding of uncompressed image samples to RGBA, with a plain copy of the same result
// as the yardstick. The samples, the image dictionary and the document are made once and shared by
// the rounds.
constexpr std::size_t width = 2550;
constexpr std::size_t height = 3300;

void measure(std::string_view work, std::string_view color_space, std::size_t components, std::size_t bits) {
  // Rows are padded to whole bytes: 2550 one-bit samples take 319.
  Bytes samples((width * components * bits + 7) / 8 * height);
  // A fixed scramble of the index, so runs see the same varied bytes; index 1 gives 187.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::uint8_t>(i * 2654435761U >> 13);
  const pdf::PdfObject dictionary = test::parse_value(fmt::format(
      "<< /Width {} /Height {} /ColorSpace /{} /BitsPerComponent {} >>", width, height, color_space, bits));
  auto document = test::PdfBuilder().open({.limits = {.decoded_bytes = unlimited}});
  const auto convert = [&] {
    const pdf::InlineImageSource source{&dictionary, samples};
    return std::move(
        pdf::decode_image_xobject(document, source, width * height * 4, nullptr).value()->pixels);
  };
  // This run, before the timing, supplies the pixels that the reference copies.
  const Bytes pixels = convert();
  compare({work, "one copy of the RGBA result", 4}, convert, [&] { return Bytes(pixels); });
}

}  // namespace
}  // namespace vexa::bench

int main() {
  vexa::bench::measure("bilevel scan to RGBA", "DeviceGray", 1, 1);
  vexa::bench::measure("gray scan to RGBA", "DeviceGray", 1, 8);
  vexa::bench::measure("RGB scan to RGBA", "DeviceRGB", 3, 8);
}

/*
 * Builds small PDF documents around one image and compares the decoded RGBA bytes, or the failure
 * message, with fixed expectations. Most tests go through decode, which stores the image as object
 * 9, and pixels_of, which turns either outcome into one comparable string. Masks and ICC profiles
 * are added as object 5 of the same document and reached by reference. The remaining helpers
 * produce real JPEG, fax, JBIG2 and ICC data, so filters are tested on complete streams. The last
 * test bypasses decode to pass an inline image and a stop callback.
 */
#include "pdf/images/decoded_image.h"

#include <lcms2.h>

#include "base/number_text.h"
#include "codecs/deflate.h"
#include "codecs/fax/encoder.h"
#include "codecs/jpeg/encoder.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using namespace test;
using testing::HasSubstr;

constexpr std::uint64_t budget = 1 << 20;

// The image is object 9 of `file`.
Result<DecodedImage> decode(std::string_view entries, const Bytes& data, PdfBuilder file = {},
                            std::uint64_t byte_budget = budget, const ReaderContext& context = {}) {
  auto document = file.stream(9, fmt::format("/Subtype /Image {}", entries), data).open(context);
  // Stands in for the page's colour space resources, so /Named in an image resolves to /DeviceRGB.
  const PdfObject color_spaces = parse_value("<< /Named /DeviceRGB >>");
  return TRY(decode_image_xobject(document, ObjectId{9}, byte_budget, &color_spaces)).value();
}

// As "RRGGBBAA RRGGBBAA ...", or the failure.
std::string pixels_of(const Result<DecodedImage>& image) {
  if (!image) return image.error().message;
  std::string text;
  for (std::size_t at = 0; at < image->pixels.size(); at += 4) {
    text += (at == 0 ? "" : " ") + hex_encode_upper(ByteView(image->pixels).subspan(at, 4));
  }
  return text;
}

// The extra entries come last, and cases rely on a repeated key replacing the earlier one: /Height
// 0 in `more` overrides /Height 1.
std::string two_pixels(std::string_view space, int bits, std::string_view more = "") {
  return fmt::format("/Width 2 /Height 1 /ColorSpace {} /BitsPerComponent {} {}", space, bits, more);
}

struct Case {
  std::string entries;
  Bytes data;
  std::string expected;
};

TEST(DecodedImage, UnpacksEveryDepthAndColourSpace) {
  const std::string palette = "[/Indexed /Named 1 <102030 405060 99>]";
  // Samples are packed from the high bit down: 1101 at two bits is 3 and 1, giving FF and 55. A
  // 16-bit sample keeps its high byte, so 12FF gives 12 where rounding would give 13. Decoded
  // values are clamped: 200 under [0 2] becomes 400, then FF. Palette indexes are clamped too, so
  // 7 picks entry 1, and the spare byte 99 in the lookup string is tolerated. The image mask
  // ignores the /Pattern space and the depth of 3 beside it.
  const Case cases[] = {
      {two_pixels("/DeviceGray", 2), {0b1101'0000}, "FFFFFFFF 555555FF"},
      {two_pixels("/DeviceGray", 4, "/Decode [1 0.5]"), {0xF0}, "808080FF FFFFFFFF"},
      {two_pixels("/DeviceGray", 16), {0x12, 0xFF, 0x34, 0x00}, "121212FF 343434FF"},
      {two_pixels("/Named", 1), {0b1010'1100}, "FF00FFFF 00FFFFFF"},
      {two_pixels("/DeviceRGB", 8, "/Decode [0 1 1 0 0 2]"), {1, 2, 3, 4, 5, 200}, "01FD06FF 04FAFFFF"},
      {two_pixels("/DeviceCMYK", 4), {0x00, 0x00, 0x00, 0x0F}, "FFFFFFFF 231F20FF"},
      {two_pixels("/DeviceCMYK", 8, "/Decode [1 0 1 0 1 0 1 0]"),
       {0, 0, 0, 0, 0, 255, 255, 255},
       "000000FF 00ACEFFF"},
      {two_pixels(palette, 4), {0x07}, "102030FF 405060FF"},
      {two_pixels(palette, 1, "/Decode [1 0]"), {0b0100'0000}, "405060FF 102030FF"},
      {two_pixels("[/I /DeviceCMYK 0 <000000FF>]", 8), {0, 0}, "231F20FF 231F20FF"},
      {two_pixels("/Pattern", 3, "/ImageMask true /Decode [1 0]"), {0b1000'0000}, "000000FF FFFFFFFF"},
  };
  for (const auto& [entries, data, expected] : cases)
    EXPECT_EQ(pixels_of(decode(entries, data)), expected) << entries;
}

TEST(DecodedImage, ColourKeysCompareTheStoredSamples) {
  // Keys are matched before /Decode and before depth is reduced. With [200 255] and an inverting
  // /Decode, 199 stays opaque as 38 and 200 turns transparent as 37. At 16 bits, 258 is bytes 1, 2
  // and matches, while 259 does not, although both show as 01. When /Mask has fewer ranges than
  // components, the absent ones act as 0 to 0: with [1 1], the pixel 1, 0, 0 matches and 1, 0, 1
  // does not. A matching pixel keeps its colour and only loses its alpha.
  const Case cases[] = {
      {two_pixels("/DeviceGray", 1, "/Mask [0 0]"), {0b0100'0000}, "00000000 FFFFFFFF"},
      {two_pixels("/DeviceGray", 8, "/Mask [200 255] /Decode [1 0]"), {199, 200}, "383838FF 37373700"},
      {two_pixels("/DeviceGray", 16, "/Mask [258 258]"), {1, 2, 1, 3}, "01010100 010101FF"},
      {two_pixels("/DeviceRGB", 8, "/Mask [1 1]"), {1, 0, 0, 1, 0, 1}, "01000000 010001FF"},
      {two_pixels("/DeviceCMYK", 1, "/Mask [0 0 0 0 0 0 1 1]"), {0b0001'0000}, "231F2000 FFFFFFFF"},
      {two_pixels("[/Indexed /DeviceGray 2 <102030>]", 2, "/Mask [2 2]"), {0b0010'0000}, "101010FF 30303000"},
  };
  for (const auto& [entries, data, expected] : cases) {
    const auto image = decode(entries, data);
    EXPECT_EQ(pixels_of(image), expected) << entries;
    EXPECT_TRUE(image && image->has_alpha);
  }
}

TEST(DecodedImage, RowsLongerThanOneRunKeepTheirPlace) {
  constexpr std::size_t width = 4099;
  Bytes data(2 * ((width * 3 + 7) / 8));
  // A row needs 4099 * 3 = 12297 bits, or 1537 bytes and one bit, so the final sample is the top
  // bit of the row's last byte.
  data.back() = 0x80;  // The blue of the very last pixel.
  const DecodedImage image = must(
      decode(fmt::format("/Width {} /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 1", width), data));
  // Each of the 2 * width pixels has an alpha of 255, and the single blue sample adds one more.
  EXPECT_EQ(std::ranges::count(image.pixels, 255), 2 * width + 1);
  EXPECT_EQ(image.pixels[image.pixels.size() - 2], 255);
}

TEST(DecodedImage, NamesItsMaskAndRemovesAMatte) {
  const auto with_mask = [](std::string_view more) {
    return PdfBuilder().stream(5, "/Subtype /Image " + two_pixels("/DeviceGray", 8, more), Bytes{51, 0});
  };
  // The colour key would make both pixels transparent if it were applied; the opaque results show
  // that /SMask takes precedence over /Mask. The soft mask's own values are not written into the
  // alpha either: the image just names the mask in mask_id.
  const std::string rgb = two_pixels("/DeviceRGB", 8, "/SMask 5 0 R /Mask [0 255 0 255 0 255]");
  const Bytes samples = {214, 10, 112, 1, 2, 3};
  const auto plain = decode(rgb, samples, with_mask(""));
  EXPECT_EQ(pixels_of(plain), "D60A70FF 010203FF");
  EXPECT_EQ(plain->mask_id, ObjectId{5});

  // Removing a matte m computes m + (c - m) / alpha. The first mask sample is 51, so alpha is 0.2:
  // red gives 255 + (214 - 255) / 0.2 = 50, green 10 / 0.2 = 50, and blue 127.5 + (112 - 127.5) /
  // 0.2 = 50, which is 32 in hex. The second pixel has alpha 0, where the division is impossible,
  // and keeps its stored colour.
  EXPECT_EQ(pixels_of(decode(rgb, samples, with_mask("/Matte [1 0 0.5]"))), "323232FF 010203FF");
  EXPECT_EQ(pixels_of(decode(two_pixels("/DeviceGray", 8, "/SMask 5 0 R"), {214, 7},
                             with_mask("/Matte [1] /SMask 5 0 R"))),
            "323232FF 070707FF");
  EXPECT_THAT(pixels_of(decode(rgb, samples, with_mask("/Matte [1]"))), HasSubstr("/Matte"));
  // Both shapes hold two pixels, so comparing pixel counts would not be enough; width and height
  // must each agree.
  EXPECT_THAT(pixels_of(decode(rgb, samples, with_mask("/Matte [1 1 1] /Width 1 /Height 2"))),
              HasSubstr("does not match"));
  EXPECT_EQ(
      must(decode(two_pixels("/DeviceRGB", 8, "/SMask /None /Mask 5 0 R"), samples, with_mask(""))).mask_id,
      ObjectId{5});
}

// A page information segment and one generic region, in Group 4 coding.
Bytes jbig2_page(std::uint32_t width, std::uint32_t height, const Bytes& group4) {
  Bytes stream;
  const auto add_segment = [&](std::uint8_t number, std::uint8_t type, const Bytes& flags,
                               const Bytes& rest) {
    append(stream, Bytes{0, 0, 0, number, type, 0, 1});
    // The first field is the segment's data length, and 16 covers the four fields after it. Both
    // segment types begin with width and height, then two more 32-bit values that can be zero:
    // resolutions for the page, offsets for the region.
    for (const std::size_t field :
         {16 + flags.size() + rest.size(), std::size_t{width}, std::size_t{height}, {}, {}}) {
      append_be<std::uint32_t>(stream, field);
    }
    append(stream, flags);
    append(stream, rest);
  };
  add_segment(0, 48, {0, 0, 0}, {});
  add_segment(1, 38, {0, 1}, group4);
  return stream;
}

TEST(DecodedImage, OneBitmapIsTheSameUnderEveryBilevelFilter) {
  const Bytes black = {0b1011'0011, 0b1000'1000, 0b0000'0000, 0b0111'0000, 0b1111'1111, 0b1111'1000};
  Bytes white;
  // Unfiltered PDF gray has 1 for white, so the Flate stream needs the complement of the bitmap,
  // in which 1 is black. The three padding bits of each row flip too, but lie outside the 13
  // columns.
  for (const std::uint8_t byte : black) white.push_back(~byte);
  const auto group4 = [](const Bytes& rows) {
    return must(codecs::ccitt_encode(rows, 13, codecs::FaxEncoding::group4, budget));
  };
  // Numbers, a boolean and a name are kept as separate objects, so some encodings can only be read
  // if dictionary values are resolved through references.
  const PdfBuilder indirect =
      PdfBuilder().object(5, "-1").object(6, "13").object(7, "true").object(8, "/Image");

  const std::pair<std::string_view, Bytes> encodings[] = {
      {"/Filter /FlateDecode /Subtype 8 0 R /Width 6 0 R", must(codecs::zlib_compress(white))},
      {"/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 13 >>", group4(black)},
      {"/Filter [/FlateDecode /CCF] /DecodeParms [null << /K 5 0 R /Columns 6 0 R /BlackIs1 7 0 R >>]",
       must(codecs::zlib_compress(group4(white)))},
      {"/Filter /JBIG2Decode", jbig2_page(13, 3, group4(black))},
  };
  for (const bool inverted : {false, true}) {
    Bytes expected;
    for (int i = 0; i < 13 * 3; ++i) {
      // Rows take two bytes each. For i = 12, row 0 and column 12 lead to byte 1, bit 3, which is
      // set in 1000'1000 and therefore black.
      const bool is_black = (black[i / 13 * 2 + i % 13 / 8] >> (7 - i % 13 % 8) & 1) != 0;
      const std::uint8_t gray = is_black == inverted ? 255 : 0;
      append(expected, Bytes{gray, gray, gray, 255});
    }
    for (const auto& [filter, data] : encodings) {
      const std::string entries =
          fmt::format("/Width 13 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 1 {} {}", filter,
                      inverted ? "/Decode [1 0]" : "");
      EXPECT_EQ(must(decode(entries, data, indirect)).pixels, expected) << entries;
    }
  }
}

TEST(DecodedImage, JpegGoesThroughDecodeAndMustMatchItsDictionary) {
  const Bytes dark = {32, 32, 32, 255, 32, 32, 32, 255};
  const Bytes jpeg =
      must(codecs::encode_jpeg({.image = {2, 1, dark}, .color = codecs::JpegColor::gray, .quality = 100}));
  // The flat gray survives coding at this quality, so /Decode gives exactly 255 - 32 = 223, or DF.
  EXPECT_EQ(pixels_of(decode(two_pixels("/DeviceGray", 8, "/Filter /DCTDecode /Decode [1 0]"), jpeg)),
            "DFDFDFFF DFDFDFFF");
  EXPECT_THAT(pixels_of(decode(two_pixels("/DeviceRGB", 8, "/Filter /DCTDecode"), jpeg)),
              HasSubstr("differs"));
}

Bytes linear_rgb_profile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1);
  for (const auto tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag})
    cmsWriteTag(profile, tag, linear);
  Bytes bytes(4096);
  cmsUInt32Number size = bytes.size();
  // The call sets size to the bytes written, and the buffer is then cut to it, so no trailing
  // zeros end up in the embedded profile.
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  bytes.resize(size);
  cmsFreeToneCurve(linear);
  cmsCloseProfile(profile);
  return bytes;
}

TEST(DecodedImage, AProfileChangesColoursAndNotAlpha) {
  // The key must match 128 as stored; compared after conversion, when the sample is BC, it would
  // miss.
  const std::string entries = two_pixels("[/ICCBased 5 0 R]", 8, "/Mask [128 128 128 128 128 128]");
  const Bytes samples = {128, 128, 128, 55, 55, 55};
  const auto with_profile = [&](std::string_view stream_entries, const Bytes& profile) {
    return pixels_of(decode(entries, samples, PdfBuilder().stream(5, stream_entries, profile)));
  };
  // The sRGB curve takes 128/255 to 188/255, and 55/255 to 128/255.
  EXPECT_EQ(with_profile("/N 3 /Range [0 1 0 1 0 1]", linear_rgb_profile()), "BCBCBC00 808080FF");
  EXPECT_THAT(with_profile("/N 4", linear_rgb_profile()), HasSubstr("components"));
  EXPECT_EQ(with_profile("/N 3", Bytes(200)), "unusable ICC profile");
}

TEST(DecodedImage, FailsForWhatItCannotDraw) {
  // Each expected text is only a part of the message. 4294967296 squared is 2^64, which wraps to 0
  // in 64 bits, yet the case must fail on the budget and not as an image without pixels. Several
  // filter cases have no data at all, so the dictionary has to be refused before the codec
  // complains about its input.
  const Case cases[] = {
      {two_pixels("/DeviceGray", 8, "/Subtype /Other"), {0, 0}, "not an image"},
      {two_pixels("/DeviceGray", 8, "/Width 2.0"), {0, 0}, "/Width"},
      {two_pixels("/DeviceGray", 8, "/Height 0"), {}, "without pixels"},
      {two_pixels("/DeviceGray", 8, "/Width 4294967296 /Height 4294967296"), {}, "budget"},
      {two_pixels("/DeviceGray", 8), {0}, "length"},
      {two_pixels("/DeviceGray", 8), {0, 0, 0}, "length"},
      {two_pixels("/DeviceGray", 3), {0}, "depth"},
      {two_pixels("/DeviceGray", 8, "/Decode [0 1 0 1]"), {0, 0}, "/Decode"},
      {two_pixels("/DeviceGray", 4, "/Filter /DCTDecode"), {}, "does not suit"},
      {two_pixels("/DeviceGray", 8, "/Filter /JBIG2Decode"), {}, "does not suit"},
      {two_pixels("/DeviceRGB", 1, "/Filter /CCITTFaxDecode"), {}, "does not suit"},
      {two_pixels("/DeviceCMYK", 8, "/Filter /JPXDecode"), {}, "does not suit"},
      {two_pixels("/DeviceGray", 8, "/Filter /JPXDecode /SMaskInData 1"), {}, "/SMaskInData"},
      {two_pixels("/DeviceGray", 8, "/Filter [/DCTDecode /ASCIIHexDecode]"), to_bytes("0000>"),
       "not the last"},
      {two_pixels("/DeviceGray", 1, "/Filter /CCF /DecodeParms << /Columns 1 >>"), {}, "narrower"},
      {two_pixels("[/Lab << >>]", 8), {}, "/Lab"},
      {two_pixels("[/Indexed /DeviceRGB 1 <0102030405>]", 8), {0, 0}, "indexed"},
      {two_pixels("[/Indexed /DeviceGray 0.5 <0102>]", 8), {0, 0}, "indexed"},
      {two_pixels("[/Indexed /DeviceGray 0 <01>]", 16), {0, 0, 0, 0}, "depth"},
  };
  for (const auto& [entries, data, reason] : cases)
    EXPECT_THAT(error_of(decode(entries, data)), HasSubstr(reason)) << entries;

  // Two pixels need 2 * 4 = 8 output bytes, so a budget equal to the need passes and one byte less
  // fails.
  EXPECT_OK(decode(two_pixels("/DeviceGray", 8), {0, 0}, {}, 8));
  EXPECT_FALSE(decode(two_pixels("/DeviceGray", 8), {0, 0}, {}, 7));
}

TEST(DecodedImage, DecodesInlineImagesAndStopsWhenTold) {
  const PdfObject dictionary =
      parse_value("<< /Width 1024 /Height 1024 /ImageMask true /Interpolate true >>");
  const Bytes data(1024 * 1024 / 8);
  int polls_left = 1000;
  // The callback reads polls_left by reference, so resetting the counter changes the outcome for
  // the document already open. From 3, two polls succeed and the third stops the decoder, which
  // must therefore poll at least three times within one image.
  const StopTest stop([&] { return --polls_left > 0 ? Status{} : fail("stopped"); });
  auto document = PdfBuilder().open({.limits = {.stop = stop}});
  const auto run = [&] {
    // The allowance of 4 << 20 bytes is exactly 1024 * 1024 pixels of four bytes.
    return decode_image_xobject(document, InlineImageSource{&dictionary, data}, 4 << 20, nullptr);
  };

  const DecodedImage image = must(run()).value();
  EXPECT_TRUE(image.image_mask && image.interpolate && !image.source_id);
  polls_left = 3;
  EXPECT_EQ(error_of(run()), "stopped");
}

}  // namespace
}  // namespace vexa::pdf

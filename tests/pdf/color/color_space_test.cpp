/*
 * Checks how PDF colours become RGB. A colour space may be a name, a reference or an array: names
 * are first followed through the page's resources, then the space is loaded together with its base
 * or alternate space, and its components are converted. The tests cover clamping of odd values,
 * each supported family, and the limits that stop names or spaces that lead back to themselves.
 */
#include "pdf/color/color_space.h"

#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {
namespace {

using test::error_of;
using test::must;
using test::parse_value;

TEST(DeviceColor, ConvertsAndPacks) {
  // Inks are clamped to 0 and 1. Full black ink gives a dark grey, not pure black.
  EXPECT_EQ(cmyk_to_rgb(0, 0, 0, -0.2), (Rgb{1, 1, 1}));
  EXPECT_EQ(cmyk_to_rgb(0, 0, 0, 1.5), (Rgb{44 / 255.0, 46 / 255.0, 53 / 255.0}));
  // Packing clamps as well, takes NaN as 0, and turns 0.5 into 127, not 128.
  EXPECT_EQ(pack_fill_rgb({2, 0.5, NAN}), (Rgb8{255, 127, 0}));
}

// Names are followed through the resources for at most 99 lookups; device names need no resources.
TEST(ColorSpace, ResolvesNamesThroughTheResources) {
  auto document = test::PdfBuilder().object(5, "/DeviceGray").open();
  std::string chain = "<< / /DeviceGray /Far /N0";
  // Each name points to the next, up to N99, which names a device space. Starting from N1 takes
  // exactly 99 lookups; N0 takes 100 and Far 101, so both are refused below.
  for (int i = 0; i < 99; ++i) chain += fmt::format(" /N{} /N{}", i, i + 1);
  const PdfObject resources = parse_value(chain + " /N99 /DeviceCMYK >>");
  const auto resolved = [&](std::string_view value, const PdfObject* spaces) {
    return resolve_color_space(document, parse_value(value), spaces);
  };
  EXPECT_EQ(must(resolved("/N1", &resources)), parse_value("/DeviceCMYK"));
  EXPECT_EQ(must(resolved("5 0 R", nullptr)), parse_value("/DeviceGray"));
  EXPECT_EQ(must(resolved("/DeviceRGB", nullptr)), parse_value("/DeviceRGB"));
  // An array is returned as it stands, with the reference inside it left alone.
  EXPECT_EQ(must(resolved("[/ICCBased 5 0 R]", nullptr)), parse_value("[/ICCBased 5 0 R]"));
  for (const char* refused : {"/N0", "/Far", "/", "/Missing", "1"})
    EXPECT_FALSE(resolved(refused, &resources)) << refused;
  // Without resources a name that is not a device space has nowhere to be looked up.
  EXPECT_FALSE(resolved("/N99", nullptr));
}

TEST(ColorSpace, MapsEachSupportedFamilyToADeviceSpace) {
  // The profile stream is empty, so its /N of 3 alone must decide that it is treated as RGB.
  // Object 6 runs from white at 0 to blue at 1 and serves as the tint function.
  auto document = test::PdfBuilder()
                      .stream(5, "/N 3", "")
                      .object(6, "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 1] /N 1 >>")
                      .open();
  const PdfObject resources = parse_value(
      "<< /Alias /DeviceGray /Icc [/ICCBased 5 0 R] /Spot [/Separation /Blue /Icc 6 0 R] /Loop /Loop >>");
  // Half a tint of Spot gives (0.5, 0.5, 1). The index 7 is beyond the highest index, 1, and is
  // clamped to the last entry, 00ffff. A table over Spot has one byte per entry, because that
  // space has one component, and ff is the full tint.
  const struct {
    const char* space;
    std::vector<double> color;
    Rgb expected;
  } cases[] = {{"/Alias", {0.25}, {0.25, 0.25, 0.25}},
               {"/Icc", {1, 0, 0}, {1, 0, 0}},
               {"[/CalRGB << >>]", {0, 1, 0}, {0, 1, 0}},
               {"/Spot", {0.5}, {0.5, 0.5, 1}},
               {"[/Indexed /Icc 1 <000000 00ffff>]", {7}, {0, 1, 1}},
               {"[/Indexed /Spot 0 <ff>]", {0}, {0, 0, 1}}};
  for (const auto& [space, color, expected] : cases) {
    EXPECT_EQ(must(must(ColorSpace::load(document, parse_value(space), &resources)).to_rgb(color)), expected)
        << space;
  }
  // The last of these promises two entries of three bytes but supplies only three bytes in all.
  for (const char* space :
       {"/Loop", "/Missing", "/Pattern", "[]", "[/Lab << >>]", "[/Indexed /Icc 1 <000000>]"}) {
    EXPECT_FALSE(ColorSpace::load(document, parse_value(space), &resources)) << space;
  }
}

TEST(ColorSpace, RefusesASpaceThatIsItsOwnBase) {
  // Object 5 names itself as its base, so loading it would go round for ever without a limit on
  // depth.
  auto document = test::PdfBuilder().object(5, "[/Indexed 5 0 R 0 <00>]").open();
  EXPECT_EQ(error_of(ColorSpace::load(document, ObjectId{5}, nullptr)), "colour spaces nested too deeply");
}

}  // namespace
}  // namespace vexa::pdf

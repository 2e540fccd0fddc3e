/*
 * Renders small pages whose forms are transparency groups, and compares single pixels with values
 * worked out by hand. Most pages come from with_groups, which stores one form as /X and another as
 * /Y, and the soft masks among the shared resources draw /X too, so a test describes its mask by
 * the content of that form. At the default 72 dots per inch a pixel is one point, and at() counts
 * from the bottom left as the content does. The last two tests render at higher resolutions with a
 * limited memory pool, to bound what layers and masks may hold.
 */
#include "rendered_page.h"

namespace vexa::test {
namespace {

constexpr std::string_view resources = R"(
    /XObject << /X 5 0 R /Y 6 0 R >>
    /ExtGState << /Half << /ca 0.5 >> /Multiply << /BM /Multiply >> /NoMask << /SMask /None >>
                  /Luma << /SMask << /S /Luminosity /G 5 0 R >> >>
                  /LumaOnWhite << /SMask << /S /Luminosity /G 5 0 R /BC [1 1 1] >> >>
                  /Alpha << /SMask << /S /Alpha /G 5 0 R >> >> >>)";

// Both forms have a box from 10 to 50, and are groups with the given further entries.
PdfBuilder with_groups(std::string_view content, std::string_view x, std::string_view group = "",
                       std::string_view y = "") {
  // The forms have no /Resources of their own, so the names in their content depend on those of
  // the page. That is how /X can draw /Y.
  const std::string form =
      fmt::format("/Subtype /Form /BBox [10 10 50 50] /Group << /S /Transparency {} >>", group);
  return page(content, resources).stream(5, form, x).stream(6, form, y);
}

// The values are the formulas of ISO 32000-1, 11.3.5, for (0.8, 0.4, 0.2) under (0.2, 0.6, 0.9).
TEST(Transparency, BlendModes) {
  // Multiply, for example, gives 0.8 * 0.2 = 0.16, 0.4 * 0.6 = 0.24 and 0.2 * 0.9 = 0.18, which
  // are 41, 61 and 46 of 255.
  const std::pair<std::string_view, Color> cases[] = {
      {"Normal", {51, 153, 230}},      {"Multiply", {41, 61, 46}},     {"Screen", {214, 194, 235}},
      {"Overlay", {173, 122, 92}},     {"Darken", {51, 102, 51}},      {"Lighten", {204, 153, 230}},
      {"ColorDodge", {255, 255, 255}}, {"ColorBurn", {0, 0, 28}},      {"HardLight", {82, 133, 214}},
      {"SoftLight", {180, 114, 102}},  {"Difference", {153, 51, 179}}, {"Exclusion", {173, 133, 189}},
      {"Hue", {59, 146, 212}},         {"Saturation", {217, 98, 38}},  {"Color", {47, 149, 226}},
      {"Luminosity", {208, 106, 55}},
  };
  for (const auto& [mode, color] : cases) {
    const Picture picture = render("0.8 0.4 0.2 rg 0 0 50 100 re f /G gs 0.2 0.6 0.9 rg 0 0 100 100 re f",
                                   fmt::format("/ExtGState << /G << /BM /{} >> >>", mode));
    EXPECT_EQ(picture.at(20, 20), color) << mode;
    EXPECT_EQ(picture.at(70, 20), (Color{51, 153, 230})) << mode;  // Paper is not a backdrop.
  }
  const auto on_red = [](std::string_view state, std::string_view color) {
    return render(fmt::format("1 0 0 rg 0 0 9 9 re f /G gs {} rg 0 0 9 9 re f", color),
                  fmt::format("/ExtGState << /G << {} >> >>", state))
        .at(4, 4);
  };
  // Blue times red is black, and half opacity stops midway between that and red.
  EXPECT_EQ(on_red("/BM /Multiply /ca 0.5", "0 0 1"), (Color{128, 0, 0}));
  // Red gets the luminosity of green, 0.59 instead of 0.3. Adding 0.29 to each channel lifts red
  // to 1.29, so the color is pulled towards its gray until it fits: (1, 0.41, 0.41). Blue, at
  // 0.11, does the same at the lower end.
  EXPECT_EQ(on_red("/BM /Luminosity", "0 1 0"), (Color{255, 106, 106}));
  EXPECT_EQ(on_red("/BM /Luminosity", "0 0 1"), (Color{94, 0, 0}));
  // These divide by zero in the plain formulas. A channel that is 0 stays 0 under dodge, and one
  // that is 1 stays 1 under burn.
  EXPECT_EQ(on_red("/BM /ColorDodge", "1 1 1"), red);
  EXPECT_EQ(on_red("/BM /ColorBurn", "0 0 0"), red);
}

TEST(Transparency, AGroupIsCompositedAsOneObjectWithinItsBox) {
  for (const std::string_view kind : {"/I true", "/I false /CS /DeviceRGB"}) {
    const Picture picture = render(with_groups("/Half gs /X Do 80 80 9 9 re f",
                                               "1 0 0 rg 0 0 99 99 re f 0 0 1 rg 0 0 30 30 re f", kind));
    // Blue hides red inside the group before the whole is halved. Were each rectangle halved on
    // its own, red would show through here.
    EXPECT_EQ(picture.at(20, 20), (Color{128, 128, 255}));
    EXPECT_EQ(picture.at(40, 40), (Color{255, 128, 128}));
    EXPECT_EQ(picture.at(9, 20), white);
    EXPECT_EQ(picture.at(51, 20), white);
    // The opacity of the state still holds after the group is drawn.
    EXPECT_EQ(picture.at(85, 85), gray(128));
  }
}

TEST(Transparency, OnlyAGroupThatIsNotIsolatedBlendsWithItsBackdrop) {
  const std::string content = "1 1 0 rg 0 0 100 100 re f /X Do";
  const std::string cyan = "/Multiply gs 0 1 1 rg 20 20 9 9 re f";
  // An isolated group starts out empty, so cyan has nothing to multiply with and covers the
  // yellow. Otherwise cyan times yellow gives green.
  EXPECT_EQ(render(with_groups(content, cyan, "/I true")).at(25, 25), (Color{0, 255, 255}));
  EXPECT_EQ(render(with_groups(content, cyan)).at(25, 25), green);

  const Picture nested = render(with_groups(content, "/Y Do", "", "/Half gs " + cyan));
  // The backdrop reaches /Y through /X, and half of the green is mixed with yellow: (255 + 0) / 2
  // rounds to 128. Beside the square, yellow must come through both groups unchanged.
  EXPECT_EQ(nested.at(25, 25), (Color{128, 255, 0}));
  EXPECT_EQ(nested.at(40, 25), (Color{255, 255, 0}));
}

TEST(Transparency, SoftMasks) {
  // What black leaves where the mask is opaque green, half white, bare, and outside its box.
  const std::pair<std::string, std::array<int, 4>> cases[] = {
      {"/Luma gs", {105, 127, 255, 255}}, {"/LumaOnWhite gs", {105, 0, 0, 0}},
      {"/Alpha gs", {0, 127, 255, 255}},  {"/Luma gs /NoMask gs", {0, 0, 0, 0}},
      {"q /Luma gs Q", {0, 0, 0, 0}},
  };
  // Green has a luminosity of 0.59, so black keeps 0.41 of the white paper, which is 105. Half
  // white is 0.5 on the default black backdrop, but 1 on the white one of /BC.
  const std::string mask = "0 1 0 rg 0 0 20 99 re f /Half gs 1 g 20 0 10 99 re f";
  for (const auto& [setup, grays] : cases) {
    const Picture picture = render(with_groups(setup + " 0 0 100 100 re f", mask));
    const std::array columns{15, 25, 40, 70};
    for (std::size_t i = 0; i < columns.size(); ++i)
      EXPECT_EQ(picture.at(columns[i], 30), gray(grays[i])) << setup;
  }
  // A mask must also hold for a group and for an inline image, here a single black sample
  // stretched over the page.
  for (const std::string_view painting :
       {"/Y Do", "99 0 0 99 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G /F /AHx ID 00> EI"}) {
    const Picture picture =
        render(with_groups(fmt::format("/Luma gs {}", painting), mask, "", "0 0 99 99 re f"));
    EXPECT_EQ(picture.at(15, 30), gray(105)) << painting;
    EXPECT_EQ(picture.at(40, 30), white) << painting;
  }
}

TEST(Transparency, UnsupportedGroupsFail) {
  // These follow /S /Transparency in the dictionary of the form, so the last one gives /S a second
  // time.
  for (const std::string_view group : {"/K true", "/CS /DeviceCMYK", "/I 1", "/S /Other"}) {
    EXPECT_THAT(error_of(render_file(with_groups("/X Do", "", group))), testing::HasSubstr("group")) << group;
  }
}

TEST(Transparency, LayersCountAsWorkingMemoryWhileTheyLive) {
  const auto render_in_pool = [](const PdfBuilder& file) {
    // At 720 dots per inch the box of 40 points is 400 pixels wide. Layers drawn in turn fit only
    // if each gives back its memory before the next, and /Y inside /X needs two at once.
    constexpr std::uint64_t room_for_one_layer = 3'000'000;  // Of 400 by 400 pixels.
    return render_file(file, at_dpi(720),
                       {{.pool = std::make_shared<WorkingMemoryPool>(room_for_one_layer)}});
  };
  const std::string fill = "0 0 99 99 re f";
  EXPECT_OK(render_in_pool(with_groups("/X Do /X Do q /Luma gs Q q /Luma gs Q q /Luma gs Q /X Do", fill)));
  EXPECT_THAT(error_of(render_in_pool(with_groups("/X Do", "/Y Do", "", fill))),
              testing::StartsWith("Memory budget exceeded"));
}

TEST(Transparency, SmallClipsGroupsAndMasksStayCheapOnALargePage) {
  std::string content;
  for (int i = 0; i < 8; ++i) content += "0 0 595 842 re W n 0 0 m 595 1 l 595 842 l 1 842 l W n ";
  for (int i = 0; i < 500; ++i) {
    // Each round clips to a triangle of 9 points, then fills the whole page and draws a group. The
    // rounds stand in 20 rows of 25.
    content += fmt::format("q 1 0 0 1 {} {} cm 0 0 m 9 0 l 0 9 l W n 0 0 595 842 re f /X Do Q ",
                           100 + i % 25 * 18, 100 + i / 25 * 30);
  }
  content += "/X Do /Luma gs 0 0 1 rg 0 0 60 60 re f";
  PdfBuilder file = with_groups(content, "/Y Do", "", "1 g 0 0 99 99 re f");
  file.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 595 842] >>");
  const Picture picture =
      render(file, at_dpi(400), {{.pool = std::make_shared<WorkingMemoryPool>(640'000'000)}});
  // Pixel 150 is at 150 * 72 / 400 = 27 points, inside the white mask. Pixel 560 is at 100.8
  // points, inside the first triangle but short of its group, which starts 10 points further on.
  EXPECT_EQ(picture.at(150, 150), blue);
  EXPECT_EQ(picture.at(560, 560), black);
}

}  // namespace
}  // namespace vexa::test

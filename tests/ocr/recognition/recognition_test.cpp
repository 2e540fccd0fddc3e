/*
 * Checks recognition on pages whose content the tests drew themselves: text, TSV, hOCR and the
 * other outputs, orientation, skew, and the exact messages of requests that must fail. Tests of
 * whole requests go through `recognize`, which takes a list of inputs and a request built by
 * changing a few fields of `english` or `orientation`. Tests of interruption and polling hold an
 * `Engine` instead, set the image before each run, and pass a stop test that counts its calls or
 * fails after a given number. A first run gives the total number of polls, and the later stops are
 * placed as fractions of it.
 */
#include "ocr/recognition/recognition.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>
#include <random>

#include "base/text.h"
#include "ocr/engine/prepared_engine.h"
#include "ocr/request/builtin_models.h"
#include "support/image_encoders.h"
#include "support/results.h"
#include "support/text_page.h"
#include "support/thread_time.h"
#include "support/trained_data.h"

namespace vexa::ocr {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using Lines = std::vector<std::string>;

// Tests compare this with the engine's output letter for letter, so a replacement must be a line
// that the model reads without a mistake.
const std::string sentence = "The quick brown fox jumps over the lazy dog.";

// The page goes through PNG and back and ends as gray, so that tests can treat `pixels` as one
// byte per pixel.
Image draw(const TextPage& page) {
  return convert_image(must(decode_image(draw_png(page))), PixelLayout::gray);
}

// Drawn at the first call and kept until the program ends, so views of it stay valid in every test
// that takes them.
const Image& sentence_page() {
  static const Image page = draw({{sentence}});
  return page;
}

// The same line six times, turned by `degrees`: 180 for the orientation tests, 1 or 2 for a slight
// skew.
Image paragraph_page(int degrees) {
  return draw({.lines = Lines(6, "Pack my box with five dozen liquor jugs, said Tom."), .degrees = degrees});
}

EngineRequest english() { return {.language = "eng", .model = builtin_english_model()}; }
EngineRequest orientation() { return {.language = "osd", .model = builtin_orientation_model(), .psm = 0}; }

// Callers may pass views of temporaries, as in `Image::blank(...).view()`, because these live
// until the end of the full expression and so through the whole call. A view of a temporary that
// was first stored in a variable would dangle.
Result<RecognitionOutput> recognize(const std::vector<ImageInput>& images,
                                    const EngineRequest& request = english()) {
  return run_recognition_and_render(images, request);
}

// The whole image forms a single block.
TiffPage tiff_page(const Image& gray) { return {.size = gray.size, .blocks = {gray.pixels}}; }

TEST(Recognition, ReadsEveryFormatAndNumbersPagesAcrossFiles) {
  const Image& gray = sentence_page();
  const Image rgb = convert_image(gray, PixelLayout::rgb);
  Bytes wide;
  Bytes black_on_clear;
  Bytes inverted;
  for (const std::uint8_t level : gray.pixels) {
    // The level fills both bytes of the 16-bit sample, so that the byte order makes no difference
    // and the high byte alone gives the level back.
    append(wide, Bytes{level, level});
    // Each pixel is black and the picture is in the alpha channel alone: white paper, 255, becomes
    // alpha 0, and black ink, 0, becomes alpha 255. A reader that dropped the alpha would see a
    // black page.
    append(black_on_clear, Bytes{0, static_cast<std::uint8_t>(~level)});
    inverted.push_back(~level);
  }
  // Undoes the inversion of `inverted`: ink of level 0 is stored as index 255, which maps to (0,
  // 0, 200), and paper of level 255 as index 0, which maps to (255, 255, 200). Taking the indices
  // for gray levels would give white text on black.
  const auto palette = [](png_structp png, png_infop info) {
    png_color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {png_byte(255 - i), png_byte(255 - i), 200};
    png_set_PLTE(png, info, colors, 256);
  };
  Bytes pnm = to_bytes(fmt::format("P5 {} {} 255\n", gray.size.width, gray.size.height));
  append(pnm, gray.pixels);
  const Image other = draw({.lines = {"Second page"}, .width = 400});
  // The order matters to the expectations below: two TIFFs of two pages, then seven files of one
  // page. The negative height given for the BMP means that its rows are stored from the top down.
  const std::vector<Bytes> files = {
      encode_tiff({tiff_page(gray), tiff_page(other)}),
      encode_tiff({tiff_page(gray), tiff_page(other)}, true),
      encode_png({gray.size, PNG_COLOR_TYPE_PALETTE, 8, false, palette}, inverted),
      encode_png({gray.size, PNG_COLOR_TYPE_GRAY, 16}, wide),
      encode_png({gray.size, PNG_COLOR_TYPE_GRAY_ALPHA}, black_on_clear),
      encode_jpeg(rgb.view()),
      encode_webp(rgb.view()),
      encode_bmp({static_cast<int>(rgb.size.width), -static_cast<int>(rgb.size.height)}, rgb.pixels),
      pnm,
  };
  std::vector<ImageInput> inputs(files.begin(), files.end());
  inputs.emplace_back(other.view());

  const RecognitionOutput output = must(recognize(inputs));
  const std::string first = sentence + "\n";
  const std::string second = "Second page\n";
  // Pages are numbered through all inputs: 2 + 2 from the TIFFs, 7 from the other files and 1 from
  // the raw view make 12.
  EXPECT_THAT(split(output.text, '\f'), ElementsAre(first, second, first, second, first, first, first, first,
                                                    first, first, first, second));
  EXPECT_THAT(output.tsv, StartsWith(std::string(tsv_header) + "1\t1\t0"));
  // The row of page 12, with level 1, zeros for block to word, a corner at 0, 0 and the width of
  // 400 that `other` was drawn with.
  EXPECT_THAT(output.tsv, HasSubstr("\n1\t12\t0\t0\t0\t0\t0\t0\t400\t"));
  EXPECT_THAT(output.hocr, HasSubstr("id='page_12'"));
  // The size reported is that of the first page, not of the last.
  EXPECT_EQ((ImageSize{output.width, output.height}), gray.size);
  EXPECT_GT(output.confidence, 80);
}

TEST(Recognition, RendersWellFormedDocumentsInOrder) {
  // The markup draws a plain ampersand and a less-than sign, which the XML outputs must escape
  // again.
  const Image marked_up = draw({{"Fish &amp; chips &lt; 5 pounds"}});
  const Image blank{{50, 40}, PixelLayout::gray, Bytes(50 * 40, 255)};
  // One entry of the config may hold several settings, one on each line.
  const Lines config = {
      "tessedit_create_txt 1\ntessedit_create_hocr 1\ntessedit_create_alto 1\ntessedit_create_tsv 1",
      "tessedit_create_page_xml 1\ntessedit_write_unlv 1\ntessedit_create_wordstrbox 1",
      "tessedit_write_images 1"};
  EngineRequest request = english();
  request.config = config;
  const RecognitionOutput output =
      must(recognize({marked_up.view(), blank.view(), sentence_page().view()}, request));

  std::vector<std::string_view> names;
  std::map<std::string_view, ByteView> files;
  // `emplace_back` returns the stored name, which then serves as the key, so one pass records both
  // the order and the content. Names and bytes are views into `output`, which must outlive them.
  for (const auto& [name, bytes] : output.artifacts) files[names.emplace_back(name)] = bytes;
  // The artifacts come in an order of their own, not in that of the config, which asks for the
  // text before the hOCR.
  ASSERT_THAT(names, ElementsAre("hocr", "txt", "box", "unlv", "tsv", "page.xml", "xml", "processed.tif"));
  EXPECT_EQ(as_text(files["txt"]), output.text);
  EXPECT_EQ(as_text(files["tsv"]), output.tsv);
  // The box file counts pages from 0, so the sentence on the third page carries a 2.
  EXPECT_THAT(std::string(as_text(files["box"])), HasSubstr(" 2 #" + sentence));

  const ScratchDirectory scratch;
  // In XPath 1.0 a plain name matches no element that is in a namespace, hence `local-name()`. The
  // count of 3 includes the blank page, which must have its own page element.
  for (const auto& [name, pages] : {std::pair("hocr", "//*[@class=\"ocr_page\"]"),
                                    {"xml", "/*/*/*[local-name()=\"Page\"]"},
                                    {"page.xml", "/*/*[local-name()=\"Page\"]"}}) {
    const ProgramOutput count = run_program(
        fmt::format("xmllint --nonet --xpath 'count({})' {}", pages, scratch.add(name, files[name])));
    EXPECT_EQ(count.status, 0) << name;
    EXPECT_EQ(trim(count.output), "3") << name;
    EXPECT_THAT(std::string(as_text(files[name])), HasSubstr("&amp;")) << name;
  }

  const auto processed = must(open_image(files["processed.tif"]));
  const Image first = must(processed->decode({}));
  ASSERT_EQ(first.size, marked_up.size);
  for (std::size_t i = 0; i < first.pixels.size(); ++i) {
    // Pure black and white must come through unchanged. The gray edges of letters may fall on
    // either side of the threshold, so they are left out.
    if (marked_up.pixels[i] == 0 || marked_up.pixels[i] == 255) {
      ASSERT_EQ(first.pixels[i], marked_up.pixels[i]);
    }
  }
  // `decode` reads the page that the file stands at, so the move to the second page has to come
  // first.
  ASSERT_TRUE(must(processed->next_page()));
  EXPECT_EQ(must(processed->decode({})).pixels, blank.pixels);
}

TEST(Recognition, UsesTheRequestedResolutionElseTheDeclaredOne) {
  const Image& page = sentence_page();
  // Unit 2 in a JPEG header means dots per centimetre: 118 * 2.54 = 299.7, which is reported as
  // 300.
  const Bytes jpeg =
      encode_jpeg(page.view(), [](auto jpeg) { jpeg->density_unit = 2, jpeg->Y_density = 118; });
  EngineRequest request = english();
  EXPECT_THAT(must(recognize({jpeg}, request)).hocr, HasSubstr("scan_res 300 300"));
  request.dpi = 150;
  EXPECT_THAT(must(recognize({jpeg}, request)).hocr, HasSubstr("scan_res 150 150"));
}

TEST(Recognition, NamesWhatIsWrongWithAnImage) {
  const Bytes good = encode_tiff({tiff_page(Image::blank({8, 8}, PixelLayout::gray))});
  // A complete TIFF header whose directory offset, 99, lies beyond the 8 bytes of the file.
  const Bytes no_directory = {'I', 'I', 42, 0, 99, 0, 0, 0};
  Bytes bad_link = good;
  const auto directory = load_le<std::uint32_t>(&good[4]);
  // A TIFF directory is a 2-byte count, 12 bytes for each entry, and then the offset of the next
  // directory. With 10 entries that link would lie 2 + 120 bytes after the start. The low byte of
  // the count is enough for so few entries. The first page stays readable, and the damage shows
  // when the next one is sought.
  store_le<std::uint32_t>(&bad_link[directory + 2 + 12 * good[directory]], 1 << 20);

  EXPECT_EQ(error_of(recognize({as_bytes("GIF89a")})),
            "Invalid OCR image: the image format GIF is not supported");
  EXPECT_THAT(error_of(recognize({no_directory})), StartsWith("Invalid OCR image: "));
  // The same damaged file as above, but after a good one, and the message has another prefix.
  EXPECT_THAT(error_of(recognize({good, no_directory})), StartsWith("Invalid OCR TIFF: "));
  EXPECT_THAT(error_of(recognize({bad_link})), StartsWith("Invalid OCR TIFF: "));
  // A width of 0 is reported as a matter of the pixel limit too.
  EXPECT_EQ(error_of(recognize({as_bytes("P5 0 1 255\n")})), "OCR pixel limit exceeded");
}

TEST(Recognition, SurvivesPagesThatTheEngineCannotHold) {
  // A row of 16,777,216 pixels breaks the limit on the width as well; the pixel limit is the one
  // reported.
  EXPECT_EQ(error_of(recognize({Image::blank({1 << 24, 1}, PixelLayout::rgb).view()})),
            "OCR pixel limit exceeded");
  for (const std::uint32_t psm : {0, 2, 3, 6}) {
    EngineRequest request = english();
    request.psm = psm;
    // 32768 is the first width refused, and the last check of this test shows that 32767 still
    // passes. Height is tried apart from width, and in several modes, as the refusal must not
    // depend on the mode.
    for (const ImageSize size : {ImageSize{32768, 2}, ImageSize{2, 40000}}) {
      EXPECT_EQ(error_of(recognize({Image::blank(size, PixelLayout::gray).view()}, request)),
                "OCR image wider or taller than 32767 pixels")
          << psm;
    }
  }
  EXPECT_EQ(must(recognize({Image::blank({32767, 2}, PixelLayout::gray).view()})).text, "");
}

TEST(Recognition, RefusesALineThatScalingWouldMakeEndless) {
  // One pixel high and 32000 wide: far beyond the ratio of 900, yet within the limit of 32767
  // pixels, which would otherwise be reported first.
  Image dashes = Image::blank({32000, 1}, PixelLayout::gray);
  for (std::size_t x = 0; x < dashes.pixels.size(); x += 3) dashes.pixels[x] = 255;
  std::string words;
  // 120 times 45 characters make a line of 5400, which has to fit the width of 31200 without
  // wrapping.
  for (int i = 0; i < 120; ++i) words += sentence + " ";
  const Image long_line = draw({.lines = {words}, .width = 31200, .font_size = 12});
  for (const auto& [line, psm] :
       {std::pair(dashes.view(), psm_raw_line), {long_line.view(), psm_automatic}}) {
    EngineRequest request = english();
    request.psm = psm;
    // If the engine set to work on the line, it would run into this deadline and give another
    // message than the one expected.
    request.limits.timeout_ms = 10'000;
    EXPECT_EQ(error_of(recognize({line}, request)),
              "OCR text line too long: more than about 900 times as long as it is high")
        << psm;
  }
  // An ordinary page must still be read after the refusals.
  EXPECT_EQ(must(recognize({sentence_page().view()})).text, sentence + "\n");
}

TEST(Recognition, RefusesJbigTiffWhoseOwnHeaderAsksForExabytes) {
  const Bytes jbig = {0,    0, 1, 0, 0xEE, 0, 0, 0, 0xEE, 0,    0,    0,
                      0xEE, 0, 0, 0, 0,    0, 0, 0, 0x55, 0x55, 0xFF, 2};
  // The directory starts at 32: 8 bytes of header and the 24 bytes of `jbig`. The strip tags below
  // name the same offset and length, so all three change together if the data does.
  Bytes file = {'I', 'I', 42, 0, 32, 0, 0, 0};
  file.insert(file.end(), jbig.begin(), jbig.end());
  // TIFF wants the entries of a directory in ascending order of tag.
  const std::pair<std::uint16_t, std::uint32_t> tags[] = {{TIFFTAG_IMAGEWIDTH, 8},
                                                          {TIFFTAG_IMAGELENGTH, 8},
                                                          {TIFFTAG_COMPRESSION, COMPRESSION_JBIG},
                                                          {TIFFTAG_PHOTOMETRIC, 0},
                                                          {TIFFTAG_FILLORDER, FILLORDER_LSB2MSB},
                                                          {TIFFTAG_STRIPOFFSETS, 8},
                                                          {TIFFTAG_STRIPBYTECOUNTS, 24}};
  append_le<std::uint16_t>(file, std::size(tags));
  // Each entry takes 12 bytes: tag, type, a count of one, and the value itself, which fits in the
  // entry as it is no longer than 4 bytes.
  for (const auto& [tag, value] : tags) {
    append_le<std::uint16_t>(file, tag);
    append_le<std::uint16_t>(file, TIFF_LONG);
    append_le<std::uint32_t>(file, 1);
    append_le<std::uint32_t>(file, value);
  }
  // No directory follows, so the file has one page.
  append_le<std::uint32_t>(file, 0);
  EXPECT_EQ(error_of(recognize({file})), "Invalid OCR image: JBIG compression in TIFF is not supported");
}

TEST(Orientation, IsReportedAloneOrUsedForRecognition) {
  const Image upside_down = paragraph_page(180);
  const RecognitionOutput output =
      must(recognize({upside_down.view(), paragraph_page(0).view()}, orientation()));
  EXPECT_THAT(output.text, StartsWith("Page number: 0\nOrientation in degrees: 180\n"));
  EXPECT_THAT(output.text, HasSubstr("\nPage number: 1\nOrientation in degrees: 0\n"));
  ASSERT_EQ(output.artifacts.size(), 1);
  EXPECT_EQ(output.artifacts[0].name, "osd");
  EXPECT_EQ(as_text(output.artifacts[0].bytes), output.text);
  // The concatenation is empty exactly when all three are.
  EXPECT_EQ(output.tsv + output.hocr + output.diagnostics, "");

  EXPECT_EQ(must(detect_orientation(upside_down.view(), orientation()))->degrees, 180);
  EngineRequest request = english();
  // This mode finds the orientation first and then reads, so the text must come out in order
  // although the page is upside down.
  request.psm = psm_automatic_with_orientation;
  EXPECT_THAT(must(recognize({upside_down.view()}, request)).text, StartsWith("Pack my box"));
}

TEST(Orientation, FailsCleanlyWithoutTextOrWithTheWrongModel) {
  const Image blank = Image::blank({64, 64}, PixelLayout::gray);
  EXPECT_EQ(error_of(recognize({blank.view()}, orientation())), "OCR layout or orientation detection failed");
  // On a blank page this call succeeds and holds no value, whereas the full request above fails.
  EXPECT_FALSE(must(detect_orientation(blank.view(), orientation())));

  const Image page = paragraph_page(0);
  EngineRequest request = english();
  request.psm = psm_orientation_only;
  EXPECT_EQ(error_of(recognize({page.view()}, request)), "OCR layout or orientation detection failed");
  request.psm = psm_sparse_with_orientation;
  // The English model is supplied under the name of the orientation model, so the mode asks for it
  // and gets one that cannot detect orientation.
  request.sublanguages = {{"osd", builtin_english_model()}};
  EXPECT_EQ(error_of(recognize({page.view()}, request)), "OCR recognition failed or exceeded its deadline");
}

TEST(Layout, GivesTheSkew) {
  const Image skewed = paragraph_page(2);
  // The angle is in radians: 2 degrees are 2 * 3.1416 / 180 = 0.0349.
  EXPECT_NEAR(must(detect_deskew_angle(skewed.view(), english())), 0.035, 0.01);
  EXPECT_EQ(must(detect_deskew_angle(Image::blank({64, 64}, PixelLayout::gray).view(), english())), 0);

  EngineRequest request = english();
  // In this mode the findings go to the diagnostics and no text or artifact is made. The pattern
  // accepts angles below 0.1 with four decimals, such as 0.0349.
  request.psm = psm_layout_only;
  const RecognitionOutput output = must(recognize({skewed.view()}, request));
  EXPECT_THAT(output.diagnostics,
              testing::MatchesRegex(
                  "Orientation: 0\nWritingDirection: 0\nTextlineOrder: 2\nDeskew angle: 0\\.0[0-9]{3}\n"));
  EXPECT_TRUE(output.text.empty() && output.artifacts.empty());
}

// The sanitizers would report what an interruption leaks or frees twice.
TEST(Layout, CanBeInterruptedAnywhere) {
  Image page = paragraph_page(1);
  std::minstd_rand random;
  // The generator has its default seed, so the specks are the same in each run. They fall in the
  // top third of the page, over part of the text.
  for (int i = 0; i < 30000; ++i) page.pixels[random() % (page.pixels.size() / 3)] = 0;

  for (const std::uint32_t psm : {3, 6, 11}) {
    EngineRequest request = english();
    request.psm = psm;
    Engine engine = must(Engine::create(request));
    int polls = 0;
    // Sets the image again, so that each run starts from an unanalysed page. A stop is not an
    // error here: the call succeeds with a false result, so `must` passes and the caller tests the
    // value.
    const auto analyse = [&](int polls_allowed) {
      polls = 0;
      must(engine.set_image(page.view(), 300));
      return must(engine.analyse_layout(
          StopTest([&]() -> Status { return ++polls > polls_allowed ? fail("stop") : Status(); })));
    };
    ASSERT_TRUE(analyse(std::numeric_limits<int>::max()));
    const int all_polls = polls;
    ASSERT_GT(all_polls, 100);
    // Step 0 fails at the first poll and step 24 at 96% of them. As the fraction stays below one,
    // each run reaches its stop.
    for (int step = 0; step < 25; ++step) EXPECT_FALSE(analyse(all_polls * step / 25)) << psm << ", " << step;
  }
}

// Each step polls, thresholding and line finding included, so that no stretch between two calls of the stop
// test holds much of the analysis. A stretch that the machine stretched (a page fault, a busy cache) is
// seldom stretched in both of two runs: the better run counts.
TEST(Layout, PollsThroughoutAPageOfNoise) {
  Image noise = Image::blank({2500, 2500}, PixelLayout::gray);
  std::minstd_rand random;
  for (std::uint8_t& level : noise.pixels) level = 127 * (random() % 3);
  Engine engine = must(Engine::create(english()));

  // Returns the longest time between two calls as a share of the whole, in processor time of this
  // thread. With calls at 1, 2 and 5 s in a run from 0 to 6 s, the longest stretch is 3 s and the
  // share 0.5.
  const auto longest_share = [&] {
    must(engine.set_image(noise.view(), std::nullopt));
    std::vector<double> calls;
    const double start = thread_seconds();
    EXPECT_TRUE(must(engine.analyse_layout(StopTest([&] {
      calls.push_back(thread_seconds());
      return Status();
    }))));
    const double end = thread_seconds();
    EXPECT_GT(calls.size(), 1000);
    // `front` and `back` need an element. A share of 1 makes the test fail, as a run without a
    // poll should.
    if (calls.empty()) return 1.0;
    // The stretches before the first call and after the last count too.
    double longest = std::max(calls.front() - start, end - calls.back());
    for (std::size_t i = 1; i < calls.size(); ++i) longest = std::max(longest, calls[i] - calls[i - 1]);
    return longest / (end - start);
  };
  // Before column finding polled, one step held more than a twenty-fifth.
  EXPECT_LT(std::min(longest_share(), longest_share()), 1.0 / 30);
}

// Text above a ruled box, a halftone picture beside a rule, and specks everywhere: each step of the
// analysis, from thresholding to recognition, has something to do.
Image page_of_every_kind() {
  // As wide as the page, because the loop below copies whole rows. The text must also be no higher
  // than the page, and has to end above the rule at row 400 to stay clear of it.
  Image text = draw({.lines = Lines(4, "Pack my box with five dozen liquor jugs."), .width = 1200});
  constexpr std::uint32_t width = 1200;
  constexpr std::uint32_t height = 1100;
  Image page{{width, height}, PixelLayout::gray, Bytes(std::size_t{width} * height, 255)};
  for (std::uint32_t y = 0; y < text.size.height; ++y) {
    std::ranges::copy(text.row(y).first(width), page.row(y).begin());
  }
  std::minstd_rand random;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t& level = page.pixels[std::size_t{y} * width + x];
      const bool rule = (y >= 400 && y < 404) || (x >= 640 && x < 644 && y >= 400);
      // A checkerboard of squares of 3 pixels, thinned at random so that it darkens from left to
      // right: at x = 80 no pixel is set, at 143 one in eight, at 579 seven in eight. The test of
      // x comes first, which keeps the unsigned x - 80 from wrapping round.
      const bool dot = x >= 80 && x < 580 && y >= 450 && y < 1000 && (x / 3 + y / 3) % 2 == 0 &&
                       random() % 8 < (x - 80) / 63;
      // One pixel in 2000 makes about 660 specks on the 1,320,000 pixels.
      if (rule || dot || random() % 2000 == 0) level = 0;
    }
  }
  return convert_image(std::move(page), PixelLayout::rgb);
}

// Recognition stopped at any poll fails, and the sanitizers would report what it leaks or frees twice. The
// early stops fall in thresholding and line finding, which poll more rarely than the later steps.
TEST(Recognition, CanBeInterruptedAnywhereOnAPageOfEveryKind) {
  const Image page = page_of_every_kind();
  for (const std::uint32_t psm : {1, 3, 11}) {
    EngineRequest request = english();
    request.psm = psm;
    Engine engine = must(Engine::create(request));
    // The orientation model is passed in each mode, though mode 1 is the one here that looks for
    // the orientation.
    const auto recognize = [&](const StopTest& stop) {
      must(engine.set_image(page.view(), 300));
      return engine.recognize(builtin_orientation_model(), stop);
    };
    int all_polls = 0;
    ASSERT_OK(recognize(StopTest([&] {
      ++all_polls;
      return Status();
    })));
    ASSERT_GT(all_polls, 200);
    std::vector<int> stops;
    // Stops after 0, 1, 3, 7, 15, 31 and 63 polls; the assertion above guarantees that the run is
    // longer than that.
    for (int early = 0; early < 64; early = early * 2 + 1) stops.push_back(early);
    for (int step = 1; step < 12; ++step) stops.push_back(all_polls * step / 12);
    for (const int stop : stops) {
      EXPECT_EQ(error_of(recognize(stop_after(stop))), "OCR recognition failed or exceeded its deadline")
          << psm << ", " << stop << " of " << all_polls;
    }
  }
}

// Layout analysis runs once, in `recognize`. Reading the results would poll the stop test if the engine
// analysed the page again, as it did for each result of a page on which it found no text.
TEST(Layout, IsNotRepeatedToReadTheResults) {
  const Image blank{{1240, 1754}, PixelLayout::gray, Bytes(1240 * 1754, 255)};
  Image specks = blank;
  // 7919 is 6 rows of 1240 pixels and 479 more, so the specks scatter over the page instead of
  // lining up in columns. There are 275 of them.
  for (std::size_t i = 0; i < specks.pixels.size(); i += 7919) specks.pixels[i] = 0;
  const std::pair<std::string_view, const Image*> pages[] = {
      {"blank", &blank}, {"specks", &specks}, {"sentence", &sentence_page()}};
  for (const auto& [name, page] : pages) {
    for (const std::uint32_t psm : {1, 3, 6, 11}) {
      EngineRequest request = english();
      request.psm = psm;
      Engine engine = must(Engine::create(request));
      must(engine.set_image(page->view(), 300));
      int polls = 0;
      // A named object that outlives the reads below, so that any poll they made would reach a
      // live stop test and be counted.
      const StopTest counted([&] {
        ++polls;
        return Status();
      });
      must(engine.recognize(builtin_orientation_model(), counted));
      ASSERT_GT(polls, 0);

      // From here on, each poll means that reading a result started work again.
      polls = 0;
      const std::string text = must(engine.text());
      // The text of the specks is left open, since the engine may take some of them for
      // characters.
      if (page == &blank) {
        EXPECT_EQ(text, "");
      }
      must(engine.tsv(0));
      must(engine.hocr(0));
      for (const OutputFormat format :
           {OutputFormat::alto, OutputFormat::page_xml, OutputFormat::unlv, OutputFormat::lstm_box,
            OutputFormat::box, OutputFormat::wordstr_box}) {
        must(engine.render(format, 0));
      }
      must(engine.thresholded_image());
      must(engine.mean_confidence());
      EXPECT_EQ(polls, 0) << name << ", mode " << psm;
    }
  }
}

TEST(Models, ASecondLanguageLoadsFromBytes) {
  // The test needs the French model installed at this path.
  const Bytes french = read_file("/usr/share/tesseract-ocr/5/tessdata/fra.traineddata");
  const std::string text = "Où est le garçon ? Noël, cœur, même, sûr, île";
  const Image page = draw({{text}});
  EXPECT_EQ(trim(must(recognize({page.view()}, {.language = "fra", .model = french})).text), text);

  EngineRequest request = english();
  request.sublanguages = {{"fra", french}};
  // A model that is supplied but not named in `language` fails the request instead of being
  // ignored; naming both, as below, makes it work.
  EXPECT_EQ(error_of(recognize({page.view()}, request)), "Could not initialize OCR model 'eng'");
  request.language = "eng+fra";
  EXPECT_THAT(must(recognize({page.view()}, request)).text, HasSubstr("Noël, cœur"));
}

TEST(Models, UserWordsAndPatternsTakeEffect) {
  const Lines words = {"vexcorn",  "quilmerz", "brontique", "xylarium",
                       "fennwick", "zorblatt", "marnock",   "cerulix"};
  std::string line;
  std::string word_list;
  std::string patterns;
  for (const std::string& word : words) {
    line += word + " ";
    word_list += word + "\n";
    // The pattern gives all letters but the last, and `\a` stands for any lower-case letter:
    // "vexcorn" becomes "vexcor\a".
    patterns += word.substr(0, word.size() - 1) + "\\a\n";
  }
  // Print this small leaves the engine in doubt, which is where a dictionary helps.
  const Image smaller = draw({.lines = {line}, .width = 360, .font_size = 10});
  const Image small = draw({.lines = {line}, .width = 400, .font_size = 11});
  // Counts the words read exactly right on both images, 16 at best; a word that is split or has
  // one wrong letter does not count. Mode 7 reads each image as one line.
  const auto words_found = [&](EngineRequest request) {
    request.psm = 7;
    const std::string text = must(recognize({smaller.view(), small.view()}, request)).text;
    return std::ranges::count_if(split_white_space(text),
                                 [&](auto word) { return std::ranges::count(words, word) > 0; });
  };
  // The comparisons are strict, so the print has to be small enough that the engine misses some
  // words without help.
  const auto unaided = words_found(english());
  EXPECT_GT(words_found({.language = "eng", .model = builtin_english_model(), .user_words = word_list}),
            unaided);
  EXPECT_GT(words_found({.language = "eng", .model = builtin_english_model(), .user_patterns = patterns}),
            unaided);
}

TEST(Models, UserWordsThatTheEngineCouldNotOpenFailTheRequest) {
  EngineRequest request = english();
  request.user_words = "word\n";
  // `dup` returns the lowest free descriptor, and closing it makes that the next one to be handed
  // out. If it is 7, the limit becomes 8: one file can be open as number 7, and a second cannot be
  // opened beside it.
  const int next_descriptor = dup(0);
  close(next_descriptor);
  rlimit usual{};
  getrlimit(RLIMIT_NOFILE, &usual);
  const rlimit room_for_one{static_cast<rlim_t>(next_descriptor + 1), usual.rlim_max};
  setrlimit(RLIMIT_NOFILE, &room_for_one);
  const Result<Engine> engine = Engine::create(request);
  // The limit holds for the whole process, so it is restored before the result is checked.
  setrlimit(RLIMIT_NOFILE, &usual);
  EXPECT_EQ(error_of(engine), "Could not initialize OCR model 'eng'");
}

TEST(Models, OfOneNameKeepTheirOwnDictionaries) {
  TrainedData data = TrainedData::parse(builtin_english_model());
  // Removes the dictionaries and leaves the network, so that the two models differ in their words
  // alone.
  for (const int dictionary : {data.lstm_punctuation, data.lstm_words, data.lstm_numbers})
    data.components[dictionary].clear();
  const Bytes without_words = data.file();
  const Image page = draw({.lines = {sentence}, .width = 300, .font_size = 12});
  const auto tsv_with = [&](ByteView model) {
    return must(recognize({page.view()}, {.language = "eng", .model = model, .psm = 7})).tsv;
  };

  const std::string usual = tsv_with(builtin_english_model());
  const std::string alone = tsv_with(without_words);
  // If both models read this small print alike, the comparisons below would prove nothing.
  EXPECT_NE(alone, usual);
  // Keeps the usual model loaded under the name "eng" while the other one runs under the same
  // name. Dictionaries shared by name would then change one of the two results.
  const Engine still_alive = must(Engine::create(english()));
  // Runs on a thread of its own while the usual model reads here. The thread gets a view, so
  // `without_words` must live until `get` returns.
  auto overlapping = std::async(std::launch::async, tsv_with, ByteView(without_words));
  EXPECT_EQ(tsv_with(builtin_english_model()), usual);
  EXPECT_EQ(overlapping.get(), alone);
}

TEST(Models, AFailedEngineAssertionEndsOnlyTheRequest) {
  TrainedData data = TrainedData::parse(builtin_english_model());
  // Cuts the network down to 3 bytes. That the test goes on to its second request shows that the
  // process outlived the failure.
  data.components[data.lstm].resize(3);
  const Bytes damaged = data.file();
  EXPECT_EQ(error_of(recognize({sentence_page().view()}, {.language = "eng", .model = damaged})),
            "Could not initialize OCR model 'eng'");
  EngineRequest legacy = english();
  // Engine mode 0 asks for the legacy recogniser, and the built-in model must be refused for it in
  // the same way.
  legacy.oem = 0;
  EXPECT_EQ(error_of(recognize({sentence_page().view()}, legacy)), "Could not initialize OCR model 'eng'");
}

}  // namespace
}  // namespace vexa::ocr

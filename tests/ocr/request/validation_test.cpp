/*
 * Checks what an OCR request must satisfy before recognition, and the parsers and the clock that
 * this rests on. Requests start out valid, are spoiled by one lambda per case and go through
 * validate_ocr_request, which reports a single message even when several rules are broken. The
 * later tests call the configuration parser, the output selection, the model file reader and the
 * deadline directly. Model files are built in memory by model_with_config, so the tests control
 * the text and byte order of their components.
 */
#include <functional>

#include "ocr/request/builtin_models.h"
#include "ocr/request/config.h"
#include "ocr/request/engine_request.h"
#include "ocr/request/model_config.h"
#include "support/results.h"
#include "support/trained_data.h"

namespace vexa::ocr {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::IsEmpty;
using Lines = std::vector<std::string>;

constexpr std::string_view ok = "(no error)";

Bytes model_with_config(std::string_view config, bool big_endian = false) {
  test::TrainedData data;
  data.components[data.config] = to_bytes(config);
  // The 0xFF byte is refused inside a configuration (see "#\xFF" below), so a reader that ran past
  // the end of the config component into this one would fail.
  data.components[data.lstm] = to_bytes("not configuration \xFF");
  return data.file(big_endian);
}

TEST(Validation, ReportsTheFirstFailure) {
  // Static storage lets the captureless lambdas below use these objects; as plain locals they
  // would have to be captured.
  static const Bytes plain = model_with_config("");
  static const Bytes needs_latin = model_with_config("tessedit_load_sublangs Latin");
  // The limit of 1024 counts the text of a line without its ending: this string is 1026 bytes long
  // and still passes.
  static const std::string line_limit = std::string(1024, 'a') + "\r\n";
  static const std::string line_too_long(1025, 'a');
  // Newlines make 65536 bytes without any long line. Dictionaries and configuration share the
  // budget, so a single "#" in the configuration then exceeds it.
  static const std::string whole_budget(65536, '\n');
  static const Lines comment = {"#"};
  static const auto cancelled = std::make_shared<CancellationToken>();
  cancelled->cancel();
  // Together 14675962 bytes. Page segmentation modes 1 and 12 need the orientation model besides
  // the English one, so exactly this limit passes and one byte less fails.
  constexpr std::uint64_t both_models = 4113088 + 10562874;
  constexpr std::string_view bad_limit = "OCR limits must be positive and timeout must fit in signed 32 bits";

  using R = EngineRequest&;
  // Several cases break two rules at once to fix the order of the checks: limits, cancellation,
  // engine mode, page segmentation mode, DPI.
  const std::pair<std::function<void(R)>, std::string_view> cases[] = {
      {[](R r) { r.limits.timeout_ms = 2147483647, r.psm = 13, r.oem = 3, r.dpi = 2147483647; }, ok},
      {[](R r) { r.limits.timeout_ms = 2147483648, r.cancel_flag = cancelled; }, bad_limit},
      {[](R r) { r.limits.max_pixels = 0; }, bad_limit},
      {[](R r) { r.cancel_flag = cancelled, r.oem = 7; }, "OCR cancelled"},
      {[](R r) { r.oem = 4, r.psm = 14; }, "OCR engine mode must be between 0 and 3"},
      {[](R r) { r.user_words = whole_budget; }, ok},
      {[](R r) { r.user_words = whole_budget, r.config = comment; }, "OCR configuration byte limit exceeded"},
      {[](R r) { r.user_words = line_limit; }, ok},
      {[](R r) { r.user_patterns = line_too_long; }, "Invalid OCR dictionary contents"},
      {[](R r) { r.user_words = "a\xC2\x85"; }, "Invalid OCR dictionary contents"},
      {[](R r) { r.language = "eng+"; }, "Expected Tesseract language identifiers separated by '+'"},
      {[](R r) { r.language = "eng+a//b"; }, "Expected Tesseract language identifiers separated by '+'"},
      {[](R r) { r.language = "eng+eng"; }, ok},
      {[](R r) { r.language = "eng+fra"; }, "Missing OCR language 'fra'"},
      {[](R r) { r.psm = 1, r.limits.max_model_bytes = both_models; }, ok},
      {[](R r) { r.psm = 12, r.limits.max_model_bytes = both_models - 1; }, "OCR model byte limit exceeded"},
      {[](R r) {
         // A supplied "osd" takes the place of the built-in orientation model. The English model's
         // 4113088 bytes and this tiny file fit in 5000000, which the two built-in models would
         // not.
         r.psm = 1, r.limits.max_model_bytes = 5'000'000, r.sublanguages = {{"osd", plain}};
       },
       ok},
      {[](R r) {
         r.sublanguages = {{"../x", plain}};
       },
       "Expected a single Tesseract language identifier"},
      {[](R r) {
         // The list has one entry, so the clash is with the language of the request itself.
         r.sublanguages = {{"eng", plain}};
       },
       "Duplicate OCR sublanguage"},
      {[](R r) { r.model = needs_latin; }, "Missing OCR sublanguage 'Latin'"},
      {[](R r) {
         r.model = needs_latin, r.sublanguages = {{"Latin", plain}};
       },
       ok},
      {[](R r) { r.model = {}; }, "Invalid Tesseract model component table"},
      {[](R r) { r.psm = 14, r.dpi = 0; }, "Page segmentation mode must be between 0 and 13"},
      {[](R r) { r.dpi = 2147483648; }, "OCR DPI must be positive and fit in signed 32 bits"},
  };
  // Bound by reference, because &entry - cases gives the index of the case only while entry is the
  // array element itself.
  for (const auto& entry : cases) {
    EngineRequest request{.language = "eng", .model = builtin_english_model()};
    entry.first(request);
    EXPECT_EQ(error_of(validate_ocr_request(request)), entry.second) << "case " << &entry - cases;
  }
}

TEST(Config, PassesAllowedSettingsInOrder) {
  // One list element may hold several lines; blank lines and comments are dropped. The hOCR switch
  // is accepted but not passed on, U+3000 separates a name from its value, and whitespace after a
  // value is trimmed. A name followed by nothing but blanks gets an empty value.
  const Lines config = {"  # a comment", "", "load_freq_dawg\t0\r\ntessedit_create_hocr 1\n",
                        "tessedit_char_whitelist\u3000a b ", "tessedit_char_blacklist  "};
  EXPECT_THAT(
      must(parse_config_variables(config)),
      ElementsAre(EngineVariable{"load_freq_dawg", "0"}, EngineVariable{"tessedit_char_whitelist", "a b"},
                  EngineVariable{"tessedit_char_blacklist", ""}));
}

TEST(Config, RefusesEverythingElse) {
  // Without a separator the name alone is malformed, unlike the blacklist line above. The run of
  // 65537 '#' would be a comment, but it is one byte over the limit.
  const std::pair<std::string, std::string_view> cases[] = {
      {"tessedit_char_whitelist", "Invalid OCR configuration"},
      {"tessedit_char_whitelist a\tb", "Invalid OCR configuration value"},
      {"tessedit_char_whitelist " + std::string(1025, 'a'), "Invalid OCR configuration value"},
      {"debug_file /tmp/x", "Unsupported OCR configuration parameter: debug_file"},
      {"load_system_dawg 2", "Unsupported OCR configuration parameter: load_system_dawg"},
      {"tessedit_create_hocr yes", "Unsupported OCR configuration parameter: tessedit_create_hocr"},
      {std::string(65537, '#'), "OCR configuration byte limit exceeded"},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(error_of(parse_config_variables({&line, 1})), error);
}

TEST(Config, SelectsOutputs) {
  const auto names = [](const Lines& config) {
    std::vector<std::string_view> result;
    for (const OutputDescription& output : must(select_outputs(config)).outputs)
      result.push_back(output.name);
    return result;
  };
  // Text is the fallback when no renderer is switched on, so turning it off here does not remove
  // it. Writing images does not count as a renderer.
  EXPECT_THAT(names({"tessedit_create_txt 0", "tessedit_write_images 1"}),
              ElementsAre("txt", "processed.tif"));
  // The outputs come in a fixed order, not in that of the configuration.
  EXPECT_THAT(names({"tessedit_create_tsv 1 ", "tessedit_create_hocr 1"}), ElementsAre("hocr", "tsv"));
  // The later setting of a name wins, which leaves no renderer and brings back the text fallback.
  EXPECT_THAT(names({"tessedit_create_hocr 1", "tessedit_create_hocr 0"}), ElementsAre("txt"));
  EXPECT_EQ(error_of(select_outputs(Lines{"tessedit_create_boxfile 1\ntessedit_create_lstmbox 1"})),
            "Choose one box renderer per output base");
}

TEST(ModelConfig, ListsTheLastSublanguageInEitherByteOrder) {
  for (const bool big_endian : {false, true}) {
    // The second tessedit_load_sublangs replaces "fra" instead of adding to it. A comment, an
    // empty line, CR LF and a blank at the end of a line are tolerated.
    const Bytes model = model_with_config(
        "# x\n\ntessedit_load_sublangs fra\r\ntosp_old_to_method\tT \ntessedit_load_sublangs script/Latin",
        big_endian);
    EXPECT_THAT(must(read_model_config(model)), ElementsAre("script/Latin"));
  }
  EXPECT_THAT(must(read_model_config(builtin_orientation_model())), IsEmpty());
}

TEST(ModelConfig, RefusesOtherSettings) {
  // A leading blank and a line of one blank are refused, although an empty line and a trailing
  // blank pass in the test above.
  for (const char* line : {"debug_file x", "tessedit_ocr_engine_mode 2", " tosp_old_to_method T", " ",
                           "tosp_old_to_method", "tosp_old_to_method T T", "tessedit_load_sublangs a+b"}) {
    EXPECT_EQ(error_of(read_model_config(model_with_config(line))),
              "Unsupported Tesseract model configuration")
        << line;
  }
  for (const std::string& line : Lines{std::string(129, '#'), "#\x01", "#\xFF"}) {
    EXPECT_EQ(error_of(read_model_config(model_with_config(line))), "Invalid Tesseract model configuration");
  }
}

TEST(ModelConfig, RefusesBadComponentTables) {
  const Bytes good = model_with_config("#");
  const auto with_offset = [&](std::size_t component, std::int64_t offset) {
    Bytes model = good;
    // The 64-bit offsets follow a 4-byte count, so the one of component 17 is at byte 4 + 8 * 17 =
    // 140.
    store_le<std::int64_t>(&model[4 + 8 * component], offset);
    return model;
  };
  // A table of 24 entries ends at byte 4 + 8 * 24 = 196, so offset 195 points into the table. The
  // first case is too short for the count itself, and 0xE9, 3 announces 1001 entries with none
  // following.
  for (const Bytes& model : {Bytes{24, 0, 0}, Bytes{0, 0, 0, 0, 1}, Bytes{0xE9, 3, 0, 0},
                             Bytes(&good[0], &good[100]), test::TrainedData().file(), with_offset(0, 195),
                             with_offset(17, 196), with_offset(17, -2), with_offset(17, good.size())}) {
    EXPECT_EQ(error_of(read_model_config(model)), "Invalid Tesseract model component table");
  }
}

TEST(Deadline, IsReachedAtTheTimeoutAndYieldsToACancel) {
  using std::chrono::microseconds;
  const auto flag = std::make_shared<CancellationToken>();
  const auto start = Deadline::Clock::now();
  const Deadline deadline(10, flag, start);
  // Five milliseconds before the start, 15 would remain, but the answer is capped at the timeout.
  EXPECT_EQ(must(deadline.check_cancel_and_deadline(start - microseconds(5000))), 10);
  // The last microsecond is rounded up to 1 ms, so the result does not drop to 0 while time
  // remains.
  EXPECT_EQ(must(deadline.check_cancel_and_deadline(start + microseconds(9999))), 1);
  EXPECT_EQ(error_of(deadline.check_cancel_and_deadline(start + microseconds(10000))),
            "OCR recognition exceeded its deadline");
  // The deadline has passed as well by now, and the cancellation takes precedence.
  flag->cancel();
  EXPECT_EQ(error_of(deadline.check_cancel_and_deadline(start + microseconds(10000))), "OCR cancelled");
}

}  // namespace
}  // namespace vexa::ocr

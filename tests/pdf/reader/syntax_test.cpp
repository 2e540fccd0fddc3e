/*
 * Tests how PDF text becomes objects, numbers and Unicode strings, how objects are written back,
 * and how a budget cuts such work short. The parser tests go through parse, which makes a new
 * lexer and budget for every call, so no charge carries over between cases. The written helper
 * turns an object back into text, so that expectations can be given as PDF syntax. The budget
 * tests keep one PdfBudget throughout, and there the order of calls matters, because a refusal
 * changes later answers.
 */
#include "fixtures.h"
#include "pdf/reader/numbers.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

using namespace std::string_literals;

// Reads one object from the start of the text and ignores what follows it, which is why "12 0 Rx"
// gives just 12.
Result<PdfObject> parse(std::string_view text, PdfLimits limits = {}) {
  PdfLexer lexer(as_bytes(text));
  PdfBudget budget(std::move(limits));
  return parse_object(lexer, budget, HexForm::keep);
}

std::string written(const PdfObject& object) { return testing::PrintToString(object); }

TEST(Parser, ReadsEveryKindOfValueAndWritesItBack) {
  // An R makes a reference only if it stands alone and the object number is not negative. In
  // strings, a backslash before a line end removes both, and a bare CR or CRLF becomes one
  // newline. Octal escapes take at most three digits and keep the low eight bits: \1011 is A and
  // then 1, and \777 is 511, which leaves 255. A zero byte is white space, and an odd last
  // hexadecimal digit is followed by an implied 0.
  const std::pair<std::string, std::string> cases[] = {
      {"12 0 R", "12 0 R"},
      {"12 0 Rx", "12"},
      {"-1 0 R", "-1"},
      {"[1 2 3 R/A/ (x)]", "[ 1 2 3 R /A / (x) ]"},
      {"[1\0002%comment\r3]"s, "[ 1 2 3 ]"},
      {"<</A 1/A<<>>>>", "<<\n/A 1\n/A <<\n>>\n>>"},
      {"(a(b)c\\)d\\\\)", "(a\\(b\\)c\\)d\\\\)"},
      {"(x\\\ny\\\r\nz\r\n\r\\t\\q\\b)", "(xyz\\n\\n\\tq\b)"},
      {"(\\101\\60\\7z\\777\\1011)", "(A0\7z\377A1)"},
      {"< 4a\0 4 >"s, "<4A40>"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(written(must(parse(text))), expected) << text;
    EXPECT_EQ(must(parse(expected)), must(parse(text))) << text;
  }
}

TEST(Parser, RefusesBadSyntax) {
  for (const char* text :
       {"", "%", ")", "]", "{", "[1", "<< 1 2 >>", "<< /A >>", "<< /A 1", "(a", "(a\\", "<4G>", "<41"}) {
    EXPECT_FALSE(parse(text)) << text;
  }
}

TEST(Parser, BoundsNesting) {
  // Counted from zero, the 65th bracket is at depth 64 and still allowed, while a number inside it
  // would be at depth 65.
  EXPECT_OK(parse(repeat("[", 65) + repeat("]", 65)));
  EXPECT_FALSE(parse(repeat("[", 65) + "1" + repeat("]", 65)));

  PdfObject nested = Array();
  // The writer has a larger bound of its own: these turns wrap the empty array into 129 levels,
  // which pass, and one more fails.
  for (int level = 0; level < 128; ++level) nested = Array{std::move(nested)};
  Bytes output;
  EXPECT_OK(write_object(nested, output));
  EXPECT_FALSE(write_object(Array{nested}, output));
}

TEST(Parser, ChargesStepsAndWhateverItCopies) {
  EXPECT_OK(parse("[1 2]", {.parser_steps = 3}));
  EXPECT_EQ(error_of(parse("[1 2 3]", {.parser_steps = 3})), parser_steps_exceeded);

  const std::string many(5000, 'a');
  // The charge comes before the text is judged: the bare word is no PDF value, yet the error is
  // about memory. The 5000 hexadecimal digits make 2500 bytes, still more than the pool's 2000.
  for (const std::string& text : {many, "(" + many + ")", "<" + many + ">", "<< /" + many + " 1 >>"}) {
    EXPECT_EQ(error_of(parse(text, {.pool = std::make_shared<WorkingMemoryPool>(2000)})),
              working_memory_exceeded);
  }
}

TEST(Budget, RemembersRefusalsAndReportsThemInOrder) {
  bool stopped = true;
  const auto pool = std::make_shared<WorkingMemoryPool>(1000);
  PdfBudget budget({.parser_steps = 2, .decoded_bytes = 10, .pool = pool, .stop = stop_when(stopped)});
  // check_limits reports refusals already made and does not run the stop test, so it passes here
  // although the test would stop.
  EXPECT_OK(budget.check_limits());
  EXPECT_FALSE(budget.poll());
  stopped = false;
  // A stop that was seen once holds even after its condition has gone.
  EXPECT_FALSE(budget.poll());
  EXPECT_EQ(error_of(budget.check_limits()), "stopped");
  EXPECT_FALSE(budget.charge_decoded(11));
  // A refused charge takes nothing from the allowance.
  EXPECT_EQ(budget.decoded_allowance(), 10);
  EXPECT_EQ(error_of(budget.check_limits()), "PDF decoded byte limit exceeded");
  // This amount counts against the two parser steps, as the message below shows. After the refusal
  // even a charge of zero fails.
  EXPECT_FALSE(budget.charge_working_memory(3));
  EXPECT_FALSE(budget.charge_working_memory(0));
  EXPECT_EQ(error_of(budget.check_limits()), "PDF parser token limit exceeded");
  EXPECT_FALSE(budget.reserve(1001));
  EXPECT_EQ(error_of(budget.check_limits()), "PDF working-memory byte limit exceeded");
}

TEST(Budget, RefusedWorkCountsTowardsTheNextStopTest) {
  bool stopped = false;
  PdfBudget budget({.decoded_bytes = 10, .stop = stop_when(stopped)});
  EXPECT_OK(budget.poll());
  stopped = true;
  // The first poll has already run the stop test. The refused megabyte must make the next poll run
  // it again, although none of it was decoded.
  EXPECT_FALSE(budget.charge_decoded(1 << 20));
  EXPECT_EQ(error_of(budget.poll()), "stopped");
}

TEST(Object, EditsTheEntryThatLookupsRead) {
  PdfObject object = parse_value("<< /Length 5 /A 1 /A 2 /Length 7 >>");
  // Lookups read the last of several equal keys, so the second /A changes and the first stays.
  // Setting the length instead leaves a single /Length.
  dictionary_set(*object.as_dictionary(), "A", PdfObject::integer(3));
  dictionary_set(*object.as_dictionary(), "B", PdfObject::name("C"));
  dictionary_set_length(*object.as_dictionary(), 120);
  EXPECT_EQ(object, parse_value("<< /Length 120 /A 1 /A 3 /B /C >>"));
  EXPECT_EQ(object.get("A").as_unsigned(), 3);
}

TEST(Object, ReadsOperandsDigitByDigit) {
  // Adding up digits gives 3 * 0.1 for "0.3", which is not the double nearest to 0.3, so the
  // expected value is spelled as that product.
  const std::pair<const char*, std::optional<double>> cases[] = {{"3", 3},
                                                                 {"-2.5", -2.5},
                                                                 {"4.", 4},
                                                                 {"-.5", -0.5},
                                                                 {"+.25", 0.25},
                                                                 {"1e3", 1e3},
                                                                 {"0.3", 3 * 0.1},
                                                                 {"1.2.3", {}},
                                                                 {"--5.0", {}},
                                                                 {"-.", {}},
                                                                 {"-", {}},
                                                                 {"abc", {}},
                                                                 {"100000000000000000000.0", 1e20}};
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_value(text).as_pdf_number(), value) << text;
}

TEST(Object, MeasuresItsSize) {
  EXPECT_EQ(object_memory_cost(parse_value("<< /Ab [1 0 R (abc) 12] >>")), 256 + 16 + 256 + 320 + 304 + 272);
  EXPECT_EQ(object_byte_size(parse_value("<< /Ab 1 >>")), 67);
}

TEST(Numbers, MayBeIndirectButMustBeFinite) {
  auto document = PdfBuilder().object(5, "[0 1 6 0 R 3]").object(6, "2.5").open();
  EXPECT_EQ(must(resolve_rectangle(document, ObjectId{5})), (Rect{0, 1, 2.5, 3}));
  EXPECT_EQ(must(resolve_matrix(document, parse_value("[1 2 3 4 5 6 0 R]"))), (Matrix{1, 2, 3, 4, 5, 2.5}));
  EXPECT_EQ(parse_value("[4 3 2 1]").as_rectangle(), (Rect{4, 3, 2, 1}));
  // The last text refers to an object that the document does not have. as_rectangle has no
  // document to look in, so it refuses any reference.
  for (const char* text : {"null", "[0 0 1]", "[0 0 1 1 1]", "[0 0 1 inf]", "[0 0 1 9 0 R]"}) {
    EXPECT_FALSE(resolve_rectangle(document, parse_value(text))) << text;
    EXPECT_FALSE(parse_value(text).as_rectangle()) << text;
  }
}

TEST(TextString, DecodesByItsMark) {
  // A surrogate pair joins into one character, a lone surrogate becomes U+FFFD, and an odd byte at
  // the end is dropped. Without a mark the bytes are PDFDocEncoding, where 9F and AD have no
  // character.
  const std::pair<std::string, std::string> cases[] = {{"\xFE\xFF\0A\xD8\x3D\xDE\0\0"s, "A😀"},
                                                       {"\xFE\xFF\xD8\0"s, "\uFFFD"},
                                                       {"\xFF\xFEZ\0"s, "Z"},
                                                       {"\xEF\xBB\xBF\xEF\xBB\xBFZ\xFF", "Z\uFFFD"},
                                                       {"\x18\x1F\x7F\x80\x9E\xA0\xE9", "˘˜\x7F•ž€é"},
                                                       {"\x9F\xAD", "\uFFFD\uFFFD"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_text_string(as_bytes(bytes)), text);
  EXPECT_EQ(decode_utf16be_or_winansi(as_bytes("\xFF\xFE\x80\x81\x98\x9F")), "ÿþ€\uFFFD˜Ÿ");
  // Escaped bytes are read as UTF-8, and a # without two hexadecimal digits stays as it is.
  EXPECT_EQ(decode_name("A#20B#C3#A9#FF#G0#2"), "A Bé\uFFFD#G0#2");
}

TEST(TextString, EncodesSoThatItReadsBack) {
  EXPECT_EQ(written(encode_text_string("a€")), "(a\xA0)");
  EXPECT_EQ(written(encode_text_string("\u00A0😀")), "<FEFF00A0D83DDE00>");
  // Written one byte to a character, the second and third texts would begin with the marks of
  // UTF-16 and UTF-8, and byte 18 would read back as a breve. They need another form to survive.
  for (const char* text : {"", "þÿab", "ï»¿a", "\uFFFD", "\x18"}) {
    EXPECT_EQ(decode_text_string(encode_text_string(text).as_string()->bytes), text);
  }
}

}  // namespace
}  // namespace vexa::pdf

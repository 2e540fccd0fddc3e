/*
 * Pins down the edge behaviour of the byte and bit readers, the bounded buffer, the UTF
 * conversions and the text splitters. In the reader and buffer tests the later expectations depend
 * on what the earlier calls consumed or stored, so their order matters.
 */
#include "base/bit_reader.h"
#include "base/bounded_buffer.h"
#include "base/byte_reader.h"
#include "base/text.h"
#include "base/utf8.h"
#include "support/results.h"

namespace vexa {
namespace {

using test::error_of;
using test::must;
using testing::ElementsAre;

TEST(Readers, ConsumeNothingOnFailure) {
  const Bytes data{0xFF, 0xFE, 0xA5};
  ByteReader bytes(data, "cut");
  EXPECT_EQ(error_of(bytes.be<std::uint32_t>()), "cut");
  EXPECT_EQ(must(bytes.be<std::int16_t>()), -2);

  BitReader bits(data);
  EXPECT_EQ(bits.read(0), 0U);
  EXPECT_EQ(bits.read(15), 0x7FFFU);
  // Nine bits are left, 0 1010 0101. A peek past the end pads them with zeros to 0101 0010 1000,
  // where a read of ten fails.
  EXPECT_EQ(bits.peek(12), 0x528U);
  EXPECT_FALSE(bits.read(10));
  EXPECT_EQ(bits.read(9), 0xA5U);
}

TEST(BoundedBuffer, HoldsExactlyItsLimit) {
  for (const bool counting : {false, true}) {
    BoundedBuffer buffer = counting ? BoundedBuffer::counting(3, "full") : BoundedBuffer(3, "full");
    EXPECT_OK(buffer.append("ab"));
    // A refused repeat must add nothing, or the single c that follows would no longer fit.
    EXPECT_EQ(error_of(buffer.repeat('c', 2)), "full");
    EXPECT_OK(buffer.push('c'));
    EXPECT_EQ(error_of(buffer.push('d')), "full");
    EXPECT_EQ(buffer.size(), 3U);
    EXPECT_EQ(as_text(buffer.view()), counting ? "" : "abc");
  }
}

TEST(Utf8, ReplacesMaximalIllFormedSubparts) {
  EXPECT_EQ(decode_utf8("\xF1\x80\x80\xE1\x80\xC2z"), U"\uFFFD\uFFFD\uFFFDz");
  for (const char* text : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_FALSE(is_valid_utf8(text));
  }
  EXPECT_EQ(utf8_to_utf16("aé€😀"), u"aé€😀");
  EXPECT_EQ(utf16_to_utf8(u"aé€😀\xD800"), "aé€😀\uFFFD");
}

TEST(Text, KnowsUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000 à b\u00A0\n"), "à b");
  // The last byte of à in UTF-8 is A0, so a trim that took bytes for characters would cut the
  // letter in half.
  EXPECT_EQ(trim("à"), "à");
  EXPECT_THAT(split_white_space(" a\u2003b "), ElementsAre("a", "b"));
  EXPECT_THAT(split_lines("a\r\n\nb\r"), ElementsAre("a", "", "b\r"));
}

}  // namespace
}  // namespace vexa

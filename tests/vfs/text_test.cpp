/*
 * Checks that arbitrary bytes survive a trip through valid UTF-8 text, on chosen cases and then on
 * random ones, and how parent and absolute paths are formed.
 */
#include <random>

#include "base/utf8.h"
#include "fixture.h"
#include "vfs/escaped_bytes.h"

namespace vexa::vfs {
namespace {

TEST(EscapedBytes, EscapesOnlyWhatIsNotOrdinaryText) {
  // A byte outside valid UTF-8 becomes U+E000 plus its value, so 0x80 gives U+E080. A real U+E0A9
  // would look like such an escape, so its bytes EE 82 A9 are escaped one by one.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f\x80o", "f\uE080o"},
      {"é", "é"},
      {"\xC3", "\uE0C3"},
      {"\xE2\x82!", "\uE0E2\uE082!"},
      {"\uE0A9", "\uE0EE\uE082\uE0A9"},
      {"\uE07F\uE100\uE500", "\uE07F\uE100\uE500"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_escaped_bytes(bytes), text);
    EXPECT_EQ(decode_escaped_bytes(text), bytes);
  }
}

TEST(EscapedBytes, AnyBytesComeBackFromValidText) {
  // Pieces of U+E080 to U+E0FF, which start with EE 82 or EE 83, and of cut-off or surrogate
  // sequences, so that near-escapes turn up often.
  constexpr std::string_view delicate = "\xEE\xEE\x82\x83\x80\xBF\xC3\xED\xA0\xF0\x90";
  std::mt19937 random(1);
  for (int round = 0; round < 20'000; ++round) {
    std::string bytes(random() % 9, '\0');
    for (char& byte : bytes)
      byte = random() % 4 == 0 ? static_cast<char>(random()) : delicate[random() % delicate.size()];
    const std::string text = encode_escaped_bytes(bytes);
    ASSERT_TRUE(is_valid_utf8(text));
    ASSERT_EQ(decode_escaped_bytes(text), bytes);
  }
}

TEST(PathText, ParentsAndAbsolutePaths) {
  const std::pair<std::string_view, std::string_view> parents[] = {
      {"/a/b/", "/a"}, {"/a", "/"}, {"//a", "/"}, {"a", "."}, {"a//b", "a"}, {"///", "/"}, {"", "/"}};
  for (const auto& [path, parent] : parents) EXPECT_EQ(parent_directory_path(path), parent) << path;
  EXPECT_EQ(make_absolute_path("a/b"), "/a/b");
  EXPECT_EQ(make_absolute_path("/a"), "/a");
  EXPECT_EQ(make_absolute_path(""), "");
}

}  // namespace
}  // namespace vexa::vfs

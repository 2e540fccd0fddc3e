/*
 * Exchanges resource names inside an appearance string by splicing bytes instead of writing the
 * string anew. The lexer reads one object after another, and the last two are remembered with
 * their offsets. When an operator follows a renamed operand, the bytes since the previous
 * replacement are copied and the new name is put in; the rest follows at the end.
 */
#include "pdf/copy/appearance_string.h"

#include <array>

#include "pdf/reader/parser.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

struct ResourceOperator {
  std::string_view name;
  std::string_view category;
  std::size_t later_operands;  // Between the resource's name and the operator.
};

// Tf takes a font name and then a size, so its name lies one operand further back. The pattern
// name of SCN and scn comes last, after any colour components.
constexpr std::array<ResourceOperator, 6> resource_operators{{{"Tf", "Font", 1},
                                                              {"gs", "ExtGState", 0},
                                                              {"CS", "ColorSpace", 0},
                                                              {"cs", "ColorSpace", 0},
                                                              {"SCN", "Pattern", 0},
                                                              {"scn", "Pattern", 0}}};

// The offsets point into the original string, and `begin` is at the slash of a name.
struct Operand {
  PdfObject value;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Null means that the operand stays. That is usual for SCN and scn, whose last operand is a number
// when no pattern is used.
const std::string* new_key(const ResourceRenames& renames, std::string_view category,
                           const PdfObject& operand) {
  const auto names = renames.find(category);
  if (names == renames.end() || !operand.as_name()) return nullptr;
  const auto found = names->second.find(decode_name(*operand.as_name()));
  return found != names->second.end() ? &found->second : nullptr;
}

// A key holds no delimiters, and its "#" signs are escapes already (ISO 32000-1, 7.3.5).
void append_name(Bytes& output, std::string_view key) {
  output.push_back('/');
  for (const std::uint8_t byte : as_bytes(key)) {
    if (byte >= '!' && byte <= '~') {
      output.push_back(byte);
    } else {
      // A blank, for instance, becomes "#20", since written plainly it would end the name.
      append(output, fmt::format("#{:02X}", byte));
    }
  }
}

}  // namespace

Result<Bytes> rename_appearance_resources(ByteView appearance, const ResourceRenames& renames,
                                          PdfBudget& budget) {
  Bytes result;
  std::size_t copied = 0;
  std::array<Operand, 2> recent;  // The latest first.
  PdfLexer lexer(appearance);
  for (lexer.skip_whitespace_and_comments(); !lexer.at_end(); lexer.skip_whitespace_and_comments()) {
    const std::size_t begin = lexer.position();
    PdfObject value = TRY(parse_object(lexer, budget));
    for (const ResourceOperator& op : resource_operators) {
      // In "/F1 gs Tf" both operators point to /F1. Once gs has replaced it, `copied` is 3 and the
      // name begins at 0, so Tf passes it over.
      const Operand& operand = recent[op.later_operands];
      // In a malformed string, two operators may claim the same name.
      if (!value.is_token(op.name) || operand.begin < copied) continue;
      if (const std::string* key = new_key(renames, op.category, operand.value)) {
        // With F1 renamed to F1_1, "/F1 12 Tf" gives no bytes here, then "/F1_1", and `copied`
        // becomes 3. The final append adds " 12 Tf".
        append(result, appearance.subspan(copied, operand.begin - copied));
        append_name(result, *key);
        copied = operand.end;
      }
    }
    // The previous object moves to the second place and the new one takes the first. Operators are
    // stored too, but they are not names and so are never replaced.
    recent[1] = std::exchange(recent[0], {std::move(value), begin, lexer.position()});
  }
  append(result, appearance.subspan(copied));
  return result;
}

}  // namespace vexa::pdf

// Where a font's glyphs come from.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "base/bytes.h"
#include "base/geometry.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

struct CffProgram;
struct StandardFace;
struct TrueTypeFile;

inline constexpr std::size_t simple_code_count = 256;

// The glyph index of each code of a simple font.
using GlyphIndexes = std::array<std::uint16_t, simple_code_count>;

// A font that is damaged or of an unsupported kind. Its text can be measured, and shown invisibly.
struct NoProgram {
  std::string reason;
  std::set<std::uint16_t> blank_codes;  // Known to mark nothing, so that they need no outline.
};

// One of the standard 14 fonts, drawn with the outlines that are built in.
struct BuiltinProgram {
  static constexpr std::uint16_t unassigned = 0xFFFE;  // The encoding gives the code no glyph.
  static constexpr std::uint16_t missing = 0xFFFF;     // It names a glyph that the face lacks.

  const StandardFace* face = nullptr;
  GlyphIndexes code_to_gid{};
};

// ISO 32000-1, 9.6.5. Its glyphs are content streams, which the interpreter runs.
struct Type3Font {
  std::optional<PdfObject> resources;
  Matrix font_matrix;
  std::map<std::uint16_t, ObjectId> char_procs;  // By code. Other codes draw nothing.
};

// A simple font; the table comes from the program's Unicode or Macintosh character map.
struct TrueTypeProgram {
  std::shared_ptr<const TrueTypeFile> file;
  GlyphIndexes code_to_gid{};
};

struct CidTrueTypeProgram {
  std::shared_ptr<const TrueTypeFile> file;
  std::optional<Bytes> cid_to_gid;  // Two big-endian bytes for each CID. Nothing stands for the identity.
};

using FontProgram = std::variant<NoProgram, BuiltinProgram, Type3Font, TrueTypeProgram, CidTrueTypeProgram,
                                 std::shared_ptr<const CffProgram>>;

}  // namespace vexa::pdf

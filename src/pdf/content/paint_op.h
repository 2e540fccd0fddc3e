// What the interpreter tells an output device. Whatever an operation refers to is valid during paint() only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "base/geometry.h"
#include "base/result.h"
#include "pdf/color/blend_mode.h"
#include "pdf/color/color_space.h"
#include "pdf/images/image_source.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

class PdfDocument;
struct PdfFont;

enum class SoftMaskKind : std::uint8_t { alpha, luminosity, none };

struct SoftMaskParams {
  Rgb backdrop{};
  SoftMaskKind kind = SoftMaskKind::none;
};

// Opens a form, an annotation's appearance, a soft mask's group or a Type 3 glyph procedure.
struct BeginGroup {
  std::optional<Rect> bbox;          // In the group's own space, not normalised. A glyph procedure has none.
  const PdfObject* group = nullptr;  // The form's /Group, unresolved.
  SoftMaskParams soft_mask;          // Unless its kind is none, the finished group becomes the soft mask.
  Matrix matrix;                     // The transform in force inside the group.
};

struct ClearSoftMask {};

struct EndGroup {};

// What is absent stays as it is.
struct SetGraphicsParams {
  std::optional<double> fill_alpha;
  std::optional<double> stroke_alpha;
  std::optional<BlendMode> blend;
};

// Follows the Operator of an scn or SCN whose last operand is a name.
struct SetFillPattern {
  std::optional<ObjectId> pattern;  // Nothing when the resources have no such indirect pattern.
  bool stroking = false;
};

struct PaintShading {
  const PdfObject& shading;  // Unresolved.
  Matrix ctm;
  const PdfObject* color_spaces = nullptr;  // As in DrawImage.
};

struct DrawImage {
  ImageSource source;
  Matrix ctm;
  const PdfObject* color_spaces = nullptr;  // The /ColorSpace resources of the innermost scope that has some.
};

// Every operator of the content, known or not, before the interpreter acts on it. The device keeps paths,
// colours, line style and the clip from these.
//
// Colours arrive in device spaces: the interpreter rewrites cs, CS and the colours that follow them for every
// space that ColorSpace supports. So the operand of cs and CS is a device space's name, /Pattern,
// `invisible_color_space`, in which painting marks nothing, or anything else, in which painting must fail.
// Every q is matched by a Q within its own content run, and no Q arrives without its q.
struct Operator {
  std::string_view name;
  std::span<const PdfObject> operands;
  Matrix ctm;
};

// One glyph, visible or not. That of a Type 3 font is followed by its procedure's group, and marks nothing
// itself.
struct DrawGlyph {
  const PdfFont& font;
  std::uint16_t code = 0;  // The character code, or the CID of a composite font.
  Matrix glyph_matrix;     // From em units to the page, `ctm` included.
  Matrix ctm;
  std::int32_t render_mode = 0;

  // For extracting text; no device draws from these.
  std::optional<std::string_view> unicode;
  std::optional<Rect> text_box;
  Rect extent;
  double device_font_size = 0;
  Rgb8 fill_rgb{};
};

using PaintOp = std::variant<BeginGroup, ClearSoftMask, EndGroup, SetGraphicsParams, SetFillPattern,
                             PaintShading, DrawImage, Operator, DrawGlyph>;

class PaintDevice {
 public:
  virtual ~PaintDevice() = default;

  // Called once for each operation, in the content's order. A failure abandons the page.
  virtual Status paint(const PaintOp& op, PdfDocument& document) = 0;
};

}  // namespace vexa::pdf

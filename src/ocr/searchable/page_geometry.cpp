/*
 * Works out how large a page is and how finely it has to be drawn. For the resolution, a scan
 * interprets the page's content operators, follows forms into their own streams and tracks the
 * transformation matrix, so that each image's pixels can be set against the points it covers; the
 * highest density wins. For the size, the MediaBox is read and checked once for both callers,
 * which differ only in numeric precision. The raster size then combines that box with a resolution
 * or with fixed sides in pixels.
 */
#include "ocr/searchable/page_geometry.h"

#include "base/arithmetic.h"
#include "base/text.h"
#include "ocr/text_layer/page_placement.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/object_type.h"

namespace vexa::ocr {
namespace {

using pdf::PdfObject;

constexpr double vector_dpi = 400;
constexpr int max_form_depth = 64;
// Text in this mode is neither filled nor stroked, as in the hidden layer of a scanned page that
// has been through OCR.
constexpr std::int64_t invisible_text_mode = 3;

// The caller must make sure that there are at least `Count` values, as they are indexed unchecked.
// One that is not a number fails the whole reading.
template <std::size_t Count>
Result<std::array<double, Count>> numbers_of(const pdf::Array& values) {
  std::array<double, Count> numbers{};
  for (std::size_t i = 0; i < Count; ++i) numbers[i] = TRY(pdf::object_as_number(values[i]));
  return numbers;
}

// The identity unless there are exactly six values.
Result<Matrix> matrix_of(const pdf::Array* values) {
  if (values == nullptr || values->size() != 6) return Matrix();
  const auto [a, b, c, d, e, f] = TRY(numbers_of<6>(*values));
  return Matrix{a, b, c, d, e, f};
}

// Finds the highest resolution among all that a page paints.
class ResolutionScan {
 public:
  ResolutionScan(const pdf::EditableDocument& document, pdf::ContentAccess access)
      : document_(document), access_(std::move(access)) {}

  // 0 when nothing counts.
  Result<double> scan_page(pdf::ObjectId page, const PdfObject& resources) {
    TRY(scan(TRY(access_.page_content(page)), {.resources = &resources}));
    return highest_;
  }

 private:
  // The part of the graphics state that matters here, which q saves and Q restores.
  struct State {
    Matrix ctm;
    std::int64_t text_mode = 0;
  };

  // Of one content stream.
  struct Scope {
    const PdfObject* resources = nullptr;
    int depth = 0;
    State state;
    // Each stream has a stack of its own, so a surplus Q inside a form cannot pop what its caller
    // saved.
    std::vector<State> saved;
  };

  Status scan(const pdf::StreamData& content, Scope scope) {
    // Also ends the recursion of a form that paints itself. The page is at depth 0, and a form at
    // depth 65 fails.
    if (scope.depth > max_form_depth) return fail("PDF resource depth limit exceeded");
    return access_.for_each_operation(
        content.view(), [&](const pdf::ContentOperation& operation) { return apply(operation, scope); });
  }

  Status apply(const pdf::ContentOperation& operation, Scope& scope) {
    const std::string& name = operation.name;
    const PdfObject& first = operation.operands.empty() ? pdf::null_object() : operation.operands.front();
    State& state = scope.state;
    if (name == "q") {
      // Charged to the budget because a stream may hold any number of q operators without a
      // matching Q.
      TRY(access_.charge(sizeof(State)));
      scope.saved.push_back(state);
    } else if (name == "Q" && !scope.saved.empty()) {
      state = scope.saved.back();
      scope.saved.pop_back();
    } else if (name == "cm") {
      // The new matrix applies before the current one, so the order of the arguments matters. Two
      // operators that each scale by 2 leave a scale of 4.
      state.ctm = concat_matrix(TRY(matrix_of(&operation.operands)), state.ctm);
    } else if (name == "Tr") {
      state.text_mode = pdf::as_integer(first).value_or(0);
    } else if (name == "Do" && first.as_name()) {
      return paint_xobject(*first.as_name(), scope);
    } else if (operation.image) {
      count_image(operation.image->get("Width", "W"), operation.image->get("Height", "H"), state.ctm);
    } else if (is_one_of(name, {"f", "F", "f*", "B", "B*", "b", "b*", "S", "s"}) ||
               (is_one_of(name, {"Tj", "TJ", "'", "\""}) && state.text_mode != invisible_text_mode)) {
      count(vector_dpi);
    }
    return {};
  }

  // A lookup takes as long as the dictionary is.
  Result<const PdfObject*> look_up(const PdfObject& dictionary, std::string_view key) {
    if (const pdf::Dictionary* entries = dictionary.as_dictionary())
      TRY(access_.budget().poll(entries->size()));
    return &dictionary.get(key);
  }

  Status paint_xobject(std::string_view name, const Scope& scope) {
    const PdfObject& xobjects = document_.resolve_or_null(*TRY(look_up(*scope.resources, "XObject")));
    const pdf::EditableObject* const xobject = document_.find_stream(*TRY(look_up(xobjects, name)));
    // A name that leads to no stream paints nothing and is passed over.
    if (xobject == nullptr) return {};
    const PdfObject& subtype = document_.resolve_or_null(*TRY(look_up(xobject->value, "Subtype")));
    if (subtype.is_name("Form")) return paint_form(*xobject, scope);
    if (subtype.is_name("Image"))
      count_image(xobject->value.get("Width"), xobject->value.get("Height"), scope.state.ctm);
    return {};
  }

  // Scans the form's stream as a scope of its own, one level deeper. Its matrix is applied before
  // the one in force where it is painted, and a form without a resource dictionary looks names up
  // in that of its caller.
  Status paint_form(const pdf::EditableObject& form, const Scope& outer) {
    const PdfObject& own_resources = document_.resolve_or_null(form.value.get("Resources"));
    const Matrix matrix = TRY(matrix_of(form.value.get("Matrix").as_array()));
    return scan(TRY(access_.decode(form)),
                {.resources = own_resources.as_dictionary() != nullptr ? &own_resources : outer.resources,
                 .depth = outer.depth + 1,
                 .state = {concat_matrix(matrix, outer.state.ctm)}});
  }

  // An image fills the unit square, which the matrix maps to the page, so the lengths of (a, b)
  // and (c, d) are its sides in points, even when it is rotated. 1700 pixels across 612 points
  // make 1700 * 72 / 612 = 200 dpi.
  void count_image(const PdfObject& width, const PdfObject& height, const Matrix& ctm) {
    const auto pixels = [&](const PdfObject& side) {
      return static_cast<double>(pdf::as_integer(document_.resolve_or_null(side)).value_or(0));
    };
    const double points_across = std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b);
    const double points_up = std::sqrt(ctm.c * ctm.c + ctm.d * ctm.d);
    // An image squeezed to a line or a point has no density, and would divide by zero.
    if (points_across > 0 && points_up > 0) {
      count(pixels(width) * points_per_inch / points_across);
      count(pixels(height) * points_per_inch / points_up);
    }
  }

  void count(double dpi) { highest_ = std::fmax(highest_, dpi); }

  const pdf::EditableDocument& document_;
  pdf::ContentAccess access_;
  double highest_ = 0;
};

using NumberReading = Result<double> (*)(const PdfObject& value);

Result<double> at_single_precision(const PdfObject& value) { return TRY(pdf::object_as_number(value)); }

// As the renderer reads a page's boxes: at double precision, as content-stream operands are read.
Result<double> as_drawn(const PdfObject& value) {
  if (const std::optional<double> number = value.as_pdf_number()) return *number;
  return pdf::wrong_type("Integer or Real", value);
}

// The reading is a parameter because single precision loses detail in large coordinates:
// 16,777,217 becomes 16,777,216.
Result<Rect> read_media_box(const pdf::EditableDocument& document, pdf::ObjectId page, NumberReading read) {
  const PdfObject& entry = *TRY(document.inherited_page_attribute(page, "MediaBox"));
  if (entry.is_null()) return fail("PDF page has no MediaBox");
  const pdf::Array& sides = *TRY(pdf::require_array(entry));
  if (sides.size() != 4) return fail("Invalid PDF MediaBox");
  std::array<double, 4> numbers{};
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = TRY(read(sides[i]));
  const auto [x0, y0, x1, y1] = numbers;
  const Rect box{x0, y0, x1, y1};
  // Corners given in reverse order are refused, not swapped.
  if (!box.is_finite() || x0 >= x1 || y0 >= y1) return fail("Invalid PDF page dimensions");

  // The renderer scales by any other unit, read at double precision.
  const PdfObject& unit = *TRY(document.inherited_page_attribute(page, "UserUnit"));
  // A missing unit counts as 1, while one that is not a finite number turns into 0 and is refused.
  if (!unit.is_null() && unit.as_finite().value_or(0) != 1)
    return fail("PDF UserUnit values other than 1 are not supported");
  return box;
}

}  // namespace

Result<Rect> page_media_box(const pdf::EditableDocument& document, pdf::ObjectId page) {
  return read_media_box(document, page, at_single_precision);
}

// On a page of 612 by 792 points, a width of 1700 and a height of -1 give 200 dpi across, the same
// up, and so 1700 by 2200 pixels.
Result<RasterSize> page_raster_size(const pdf::EditableDocument& document, pdf::ObjectId page,
                                    const RasterScale& scale) {
  const Rect box = TRY(read_media_box(document, page, as_drawn));
  const PixelFit& fit = scale.fit;
  const auto fitted_dpi = [](std::int64_t pixels, double points) {
    return static_cast<double>(pixels) * points_per_inch / points;
  };
  double dpi_across = fit.width > 0 ? fitted_dpi(fit.width, box.width()) : scale.dpi;
  double dpi_up = fit.height > 0 ? fitted_dpi(fit.height, box.height()) : scale.dpi;
  // If both sides are negative, both end up with the resolution asked for, since `dpi_up` still
  // holds it here.
  if (fit.width < 0) dpi_across = dpi_up;
  if (fit.height < 0) dpi_up = dpi_across;
  const auto pixels = [](std::int64_t fitted, double points, double dpi) {
    if (fitted > 0) return static_cast<double>(fitted);
    // Even a tiny page has one pixel a side.
    return std::max(1.0, ceil_past_rounding(points * dpi / points_per_inch));
  };
  // The product is taken in floating point, where sides too large for an integer product do not
  // wrap around.
  return RasterSize{pixels(fit.width, box.width(), dpi_across) * pixels(fit.height, box.height(), dpi_up),
                    dpi_across};
}

Result<std::uint32_t> estimate_page_dpi(const pdf::EditableDocument& document, pdf::ObjectId page,
                                        const pdf::EditLimits& limits) {
  const PdfObject& resources = *TRY(document.inherited_page_attribute(page, "Resources"));
  // A page may lack resources, but an entry of another type is an error.
  if (!resources.is_null()) TRY(pdf::require_dictionary(resources));
  ResolutionScan scan(document, TRY(pdf::ContentAccess::open(document, limits)));
  const double highest = TRY(scan.scan_page(page, resources));
  // Rounded up so that no image loses pixels: 199.2 becomes 200. A density beyond 32 bits is
  // clamped to the largest value.
  return saturating_cast<std::uint32_t>(highest > 0 ? ceil_past_rounding(highest) : vector_dpi);
}

}  // namespace vexa::ocr

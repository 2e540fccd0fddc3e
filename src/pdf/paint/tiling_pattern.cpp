/*
 * Reads a tiling pattern and the content of its cell into a list of filled quads.
 * parse_tiling_pattern checks the dictionary first and then lets a CellReader run over the content
 * stream. The reader collects numbers until an operator comes, runs it and drops them. Rectangles
 * gather in a pending path until a fill turns them into an item with the colour then in force.
 * Anything beyond this small set of operators makes the whole pattern fail, so a cell is never
 * drawn in part.
 */
#include "pdf/paint/tiling_pattern.h"

#include "pdf/paint/operators.h"
#include "pdf/reader/numbers.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t max_operands = 6;
constexpr std::size_t max_saved_states = 256;
// Charged before a quad is stored, and not given back when the n operator discards the path.
constexpr std::uint64_t bytes_per_quad = 256;
constexpr std::uint64_t bytes_per_item = 112;
constexpr std::string_view unsupported_content = "unsupported content in a pattern cell";

// Fills the items of a pattern that it only refers to, and charges that pattern's reservation for
// them.
class CellReader {
 public:
  explicit CellReader(TilingPattern& pattern) : pattern_(pattern) {}

  Status read(ByteView content, PdfBudget& budget) {
    PdfLexer lexer(content);
    for (lexer.skip_whitespace_and_comments(); !lexer.at_end(); lexer.skip_whitespace_and_comments()) {
      const PdfObject object = TRY(parse_object(lexer, budget));
      if (const std::optional<double> number = object.as_pdf_number()) {
        if (!std::isfinite(*number) || operands_.size() == max_operands) return fail(unsupported_content);
        operands_.push_back(*number);
      } else {
        TRY(run(TRY(required(object.as_token(), unsupported_content))->text));
        operands_.clear();
      }
    }
    // Numbers without an operator, a q without its Q, or rectangles that were neither filled nor
    // dropped.
    if (!operands_.empty() || !saved_.empty() || !path_.empty()) return fail("unfinished pattern cell");
    return {};
  }

 private:
  struct State {
    Matrix transform;
    Rgb color{};
  };

  Status run(std::string_view name) {
    // Name and operand count must both match, so rg with one number falls through to the failure
    // at the end. So do a Q with nothing saved and a q nested too deep.
    const auto is = [&](std::string_view wanted, std::size_t count) {
      return name == wanted && operands_.size() == count;
    };
    const std::vector<double>& n = operands_;
    // The operands are a corner and a size: 10 20 30 40 gives the corners (10, 20) and (40, 60).
    if (is("re", 4)) return add_rectangle({n[0], n[1], n[0] + n[2], n[1] + n[3]});
    if (is("f", 0) || is("F", 0) || is("f*", 0)) return add_item(operator_fill_rule(name));

    if (is("q", 0) && saved_.size() < max_saved_states) {
      saved_.push_back(state_);
    } else if (is("Q", 0) && !saved_.empty()) {
      state_ = saved_.back();
      saved_.pop_back();
    } else if (is("cm", 6)) {
      // The new matrix acts on points first and the one in force second: after a scale by 2, a
      // shift by 10 takes x = 1 to 11 and then to 22.
      state_.transform = concat_matrix({n[0], n[1], n[2], n[3], n[4], n[5]}, state_.transform);
      if (!state_.transform.is_finite()) return fail("transform is not finite");
    } else if (is("g", 1) || is("rg", 3) || is("k", 4)) {
      // The count of operands, 1, 3 or 4, picks the device colour space, and the tests above have
      // already tied it to the operator.
      state_.color = device_color_to_rgb(*device_space_with_components(n.size()), n);
    } else if (is("n", 0)) {
      path_.clear();
    } else {
      return fail(unsupported_content);
    }
    return {};
  }

  // Corners are transformed at once, so a later cm does not move a rectangle already in the path.
  // Four points are kept because a rotated or skewed rectangle no longer fits a Rect.
  Status add_rectangle(const Rect& rectangle) {
    TRY(pattern_.memory.grow_by(bytes_per_quad));
    TilingPattern::Quad quad = rectangle.corners();
    for (Point& corner : quad) corner = state_.transform.apply(corner);
    TRY(bounding_box(quad));
    path_.push_back(quad);
    return {};
  }

  Status add_item(FillRule rule) {
    TRY(pattern_.memory.grow_by(bytes_per_item));
    // The exchange leaves the path empty for the next rectangles, which read also requires at the
    // end.
    pattern_.items.push_back({std::exchange(path_, {}), state_.color, rule});
    return {};
  }

  TilingPattern& pattern_;
  std::vector<double> operands_;
  State state_;
  std::vector<State> saved_;
  std::vector<TilingPattern::Quad> path_;
};

Status check_pattern_kind(PdfDocument& document, const PdfObject& dictionary) {
  // A missing or unreadable entry counts as 0, which none of the checks below accepts.
  const auto number = [&](std::string_view key) {
    return resolve_number(document, dictionary.get(key)).value_or(0);
  };
  if (const double type = number("PatternType"); type != 1) return fail("unsupported pattern type {}", type);
  if (number("PaintType") != 1) return fail("unsupported pattern /PaintType");
  const double tiling = number("TilingType");
  if (tiling != 1 && tiling != 2 && tiling != 3) return fail("invalid pattern /TilingType");
  return {};
}

// The sign is kept, so -5 is returned as it is; only the size is tested, which rules out 0.
Result<double> read_step(PdfDocument& document, const PdfObject& value) {
  constexpr double min_step = 1e-6;
  const double step = TRY(resolve_number(document, value));
  if (std::abs(step) < min_step) return fail("pattern step is too small");
  return step;
}

}  // namespace

Result<TilingPattern> parse_tiling_pattern(PdfDocument& document, ObjectId id) {
  StreamLookup stream = TRY(document.fetch_object_or_stream(id));
  const PdfObject& dictionary = stream.object;
  TRY(check_pattern_kind(document, dictionary));

  TilingPattern pattern{.memory = PoolReservation(document.pool())};
  pattern.bbox = TRY(resolve_rectangle(document, dictionary.get("BBox")));
  if (pattern.bbox.width() <= 0 || pattern.bbox.height() <= 0) return fail("invalid pattern /BBox");
  pattern.x_step = TRY(read_step(document, dictionary.get("XStep")));
  pattern.y_step = TRY(read_step(document, dictionary.get("YStep")));
  if (const PdfObject* matrix = dictionary.find("Matrix")) {
    pattern.matrix = TRY(resolve_matrix(document, *matrix));
  }

  // This moves the stream away, and `dictionary` refers into it, so every entry must have been
  // read by now.
  const StreamData content = TRY(document.load_stream_data(std::move(stream)));
  TRY(CellReader(pattern).read(content.view(), document.budget()));
  return pattern;
}

}  // namespace vexa::pdf

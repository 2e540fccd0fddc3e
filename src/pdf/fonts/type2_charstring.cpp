/*
 * Runs a glyph's Type 2 charstring and collects its path, already mapped through the font matrix.
 * CharstringInterpreter reads the bytes token by token: operands pile up on a stack, subroutine
 * calls run on that same stack, and the other operators, save for a return, consume it and leave
 * it empty. Path steps go to OutlineBuilder, which tracks the current point and appends the
 * elements. Both objects serve one glyph and are used up when the outline is taken. A charstring
 * has to reach endchar; running out of bytes before it is an error.
 */
#include "pdf/fonts/type2_charstring.h"

#include <cmath>
#include <vector>

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view wrong_arguments = "wrong arguments in a charstring";
// The glyph itself runs at depth 0, so ten calls may be open at once.
constexpr int max_subroutine_depth = 10;
constexpr std::size_t max_stems = 96;
constexpr std::uint64_t element_bytes = 2 * sizeof(OutlineElement);  // A vector may hold twice its size.

// Two-byte operators are numbered cff_escaped plus their second byte. short_integer and
// fixed_number are no operators but first bytes of operands; they stand here so that the
// interpreter can tell them apart.
enum Opcode {
  hstem = 1,
  vstem = 3,
  vmoveto = 4,
  rlineto = 5,
  hlineto = 6,
  vlineto = 7,
  rrcurveto = 8,
  callsubr = 10,
  return_from_subr = 11,
  endchar = 14,
  hstemhm = 18,
  hintmask = 19,
  cntrmask = 20,
  rmoveto = 21,
  hmoveto = 22,
  vstemhm = 23,
  rcurveline = 24,
  rlinecurve = 25,
  vvcurveto = 26,
  hhcurveto = 27,
  short_integer = 28,
  callgsubr = 29,
  vhcurveto = 30,
  hvcurveto = 31,
  fixed_number = 255,
  dotsection = cff_escaped + 0,
  hflex = cff_escaped + 34,
  flex = cff_escaped + 35,
  hflex1 = cff_escaped + 36,
  flex1 = cff_escaped + 37,
};

enum class Axis { horizontal, vertical };

constexpr Axis other(Axis axis) { return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal; }

// For example, along(Axis::vertical, 5, 2) is the step (2, 5).
constexpr Point along(Axis axis, double distance, double across = 0) {
  return axis == Axis::horizontal ? Point{distance, across} : Point{across, distance};
}

using Arguments = std::span<const double>;

Status expect(bool arguments_fit) { return arguments_fit ? Status{} : fail(wrong_arguments); }

// The path operators. Every coordinate is relative to the point before it.
class OutlineBuilder {
 public:
  OutlineBuilder(const Matrix& font_matrix, PdfBudget& budget) : font_matrix_(font_matrix), budget_(budget) {}

  Outline take() && { return std::move(outline_); }

  Status move(Point step) { return append(OutlineElement::Kind::move_to, {step}); }

  Status draw(int opcode, Arguments a) {
    switch (opcode) {
      case rlineto: return lines(a);
      case hlineto: return alternating_lines(Axis::horizontal, a);
      case vlineto: return alternating_lines(Axis::vertical, a);
      case rrcurveto: return curves(a);
      // Curves, then one line from the last two arguments: 14 arguments give two curves and a
      // line. The size test keeps the subtraction from wrapping, and curves() refuses a count that
      // is not a multiple of six.
      case rcurveline:
        TRY(expect(a.size() > 2));
        TRY(curves(a.first(a.size() - 2)));
        return lines(a.last(2));
      // The reverse order: 10 arguments give two lines and then a curve.
      case rlinecurve:
        TRY(expect(a.size() > 6));
        TRY(lines(a.first(a.size() - 6)));
        return curves(a.last(6));
      case hhcurveto: return parallel_curves(Axis::horizontal, a);
      case vvcurveto: return parallel_curves(Axis::vertical, a);
      case hvcurveto: return alternating_curves(Axis::horizontal, a);
      case vhcurveto: return alternating_curves(Axis::vertical, a);
      // The thirteenth argument is the flex depth, which tells a renderer when to flatten the
      // curves. It is dropped, and both curves are drawn.
      case flex: TRY(expect(a.size() == 13)); return curves(a.first(12));
      // The second curve takes back the vertical step a[2] of the first, so the flex ends at the
      // height where it began.
      case hflex:
        TRY(expect(a.size() == 7));
        TRY(curve({a[0], 0}, {a[1], a[2]}, {a[3], 0}));
        return curve({a[4], 0}, {a[5], -a[2]}, {a[6], 0});
      // The last vertical step cancels the three before it. With a[1] = 1, a[3] = 2 and a[7] = -4
      // it is 1, which brings the path back to its starting height.
      case hflex1:
        TRY(expect(a.size() == 9));
        TRY(curve({a[0], a[1]}, {a[2], a[3]}, {a[4], 0}));
        return curve({a[5], 0}, {a[6], a[7]}, {a[8], -(a[1] + a[3] + a[7])});
      case flex1: return flex_along_longer_axis(a);
      default: return fail("unsupported charstring operator");
    }
  }

 private:
  // Each step counts from the point before it, control points included. The running point stays in
  // charstring units and just the stored copy goes through the matrix, so later steps are still
  // added in the units they were written in.
  Status append(OutlineElement::Kind kind, std::initializer_list<Point> steps) {
    if (outline_.empty() && kind != OutlineElement::Kind::move_to)
      return fail("charstring draws before it moves");
    // Charged before the element is stored, so that a long charstring fails before the outline
    // outgrows the budget.
    TRY(budget_.charge_decoded(element_bytes));
    OutlineElement element{kind};
    auto* point = element.points.begin();
    for (const Point step : steps) {
      current_ = current_ + step;
      *point = font_matrix_.apply(current_);
      // A huge FontMatrix can carry an ordinary point beyond any double.
      if (!point->is_finite()) return fail("charstring coordinate is not finite");
      ++point;
    }
    outline_.push_back(element);
    return {};
  }

  Status line(Point step) { return append(OutlineElement::Kind::line_to, {step}); }
  Status curve(Point first, Point second, Point third) {
    return append(OutlineElement::Kind::curve_to, {first, second, third});
  }

  Status lines(Arguments a) {
    TRY(expect(!a.empty() && a.size() % 2 == 0));
    for (; !a.empty(); a = a.subspan(2)) TRY(line({a[0], a[1]}));
    return {};
  }

  Status alternating_lines(Axis axis, Arguments a) {
    TRY(expect(!a.empty()));
    // exchange() hands out the current axis and flips it for the next line: hlineto with 10 20 30
    // steps by (10, 0), (0, 20) and (30, 0).
    for (const double distance : a) TRY(line(along(std::exchange(axis, other(axis)), distance)));
    return {};
  }

  Status curves(Arguments a) {
    TRY(expect(!a.empty() && a.size() % 6 == 0));
    for (; !a.empty(); a = a.subspan(6)) TRY(curve({a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}));
    return {};
  }

  // Each starts and ends along `axis`. An odd first argument bends the very start.
  Status parallel_curves(Axis axis, Arguments a) {
    TRY(expect(a.size() >= 4 && a.size() % 4 <= 1));
    double bend = a.size() % 4 == 1 ? a[0] : 0;
    for (a = a.subspan(a.size() % 4); !a.empty(); a = a.subspan(4)) {
      // The bend goes into the first curve and is zeroed by exchange() for those after it.
      // hhcurveto with 3 10 20 30 40 steps by (10, 3), (20, 30) and (40, 0).
      TRY(curve(along(axis, a[0], std::exchange(bend, 0)), {a[1], a[2]}, along(axis, a[3])));
    }
    return {};
  }

  // Each turns from one axis to the other. An odd last argument bends the very end.
  Status alternating_curves(Axis axis, Arguments a) {
    TRY(expect(a.size() >= 4 && a.size() % 4 <= 1));
    // Five arguments are left just at the final curve of an odd list, so the extra one is used
    // there, and the loop ends with it still in `a`. hvcurveto with 10 20 30 40 5 steps by (10,
    // 0), (20, 30) and (5, 40).
    for (; a.size() >= 4; a = a.subspan(4), axis = other(axis)) {
      TRY(curve(along(axis, a[0]), {a[1], a[2]}, along(other(axis), a[3], a.size() == 5 ? a[4] : 0)));
    }
    return {};
  }

  // Adds up the first five steps to see which way the flex runs. The last argument goes along the
  // longer axis and the other coordinate returns to its start: a sum of (50, 3) and a last
  // argument of 10 give the final step (10, -3). On a tie the argument is vertical.
  Status flex_along_longer_axis(Arguments a) {
    TRY(expect(a.size() == 11));
    const Point span{a[0] + a[2] + a[4] + a[6] + a[8], a[1] + a[3] + a[5] + a[7] + a[9]};
    const Point last = std::abs(span.x) > std::abs(span.y) ? Point{a[10], -span.y} : Point{-span.x, a[10]};
    TRY(curves(a.first(6)));
    return curve({a[6], a[7]}, {a[8], a[9]}, last);
  }

  Matrix font_matrix_;
  PdfBudget& budget_;
  // In charstring units, before the font matrix. It carries over from one contour to the next, as
  // moves are relative too.
  Point current_;
  Outline outline_;
};

// The stack, the stem count and the two flags belong to the whole glyph and are shared by nested
// run() calls, since a subroutine may leave operands for its caller or end the glyph.
class CharstringInterpreter {
 public:
  CharstringInterpreter(const CffFont& font, PdfBudget& budget)
      : font_(font), budget_(budget), builder_(font.font_matrix, budget) {}

  Result<Outline> outline_of(ByteView charstring) && {
    TRY(run(charstring, 0));
    return std::move(builder_).take();
  }

 private:
  Status run(ByteView charstring, int depth) {
    if (depth > max_subroutine_depth) return fail("charstring subroutines nest too deeply");
    ByteReader reader(charstring, "truncated charstring");
    // endchar may come inside a subroutine. The flag then stops the loops of the callers as well,
    // without reading their remaining bytes.
    while (!finished_) {
      // Subroutines that call others several times multiply the work at each level, so the depth
      // limit alone would not bound the running time.
      TRY(budget_.charge_working_memory());
      const std::uint8_t first = TRY(reader.byte());
      if (first >= 32 || first == short_integer) {
        TRY(push_operand(first, reader));
      } else if (first == callsubr || first == callgsubr) {
        // The stack is not cleared here: what lies below the subroutine number is passed on as
        // operands.
        TRY(run(TRY(pop_subroutine(first == callsubr ? font_.local_subrs : font_.global_subrs)), depth + 1));
      } else if (first == return_from_subr) {
        return depth > 0 ? Status{} : fail("charstring returns outside a subroutine");
      } else {
        // The reader goes along because the mask bytes of hintmask and cntrmask follow the
        // operator in the charstring.
        TRY(execute(TRY(read_cff_operator(first, reader)), reader));
        // Not before execute() has returned, since the operators work on spans of this stack.
        stack_.clear();
      }
    }
    return {};
  }

  Status push_operand(std::uint8_t first, ByteReader& reader) {
    if (stack_.size() == max_cff_operands) return fail("charstring stack overflow");
    // A fixed number has 16 fractional bits: 98304 stands for 1.5.
    stack_.push_back(first == fixed_number ? TRY(reader.be<std::int32_t>()) / 65536.0
                                           : TRY(read_cff_integer(first, reader)));
    return {};
  }

  Result<ByteView> pop_subroutine(const CffIndex& subroutines) {
    TRY(expect(!stack_.empty()));
    // Subroutine numbers are stored less a bias that depends on the size of the index. Among 100
    // subroutines the bias is 107, so operand -107 calls item 0.
    const int bias = subroutines.size() < 1240 ? 107 : subroutines.size() < 33900 ? 1131 : 32768;
    const double number = stack_.back() + bias;
    stack_.pop_back();
    const auto index = saturating_cast<std::uint32_t>(number);
    // Refuses fractions and numbers out of range: operand -108 with bias 107 gives -1, which the
    // cast turns into 0, and the two differ.
    TRY(expect(index == number));
    return required(subroutines.item(index), "missing charstring subroutine");
  }

  Status execute(int opcode, ByteReader& reader) {
    switch (opcode) {
      case hstem:
      case vstem:
      case hstemhm:
      case vstemhm: return count_stems();
      case hintmask:
      // Operands left before a mask are vertical stems without an operator of their own, so they
      // must be counted first. The mask has one bit for each stem, and 9 stems take 2 bytes. A
      // wrong count would have mask bytes read as tokens.
      case cntrmask: TRY(count_stems()); return reader.skip(ceil_div(stems_, 8));
      case rmoveto: {
        const Arguments a = TRY(exactly(2));
        return builder_.move({a[0], a[1]});
      }
      case hmoveto: return builder_.move({TRY(exactly(1))[0], 0});
      // Deprecated; the Type 2 Charstring Format (Adobe TN 5177) has it read as doing nothing.
      case dotsection: return {};
      case vmoveto: return builder_.move({0, TRY(exactly(1))[0]});
      case endchar:
        // Four arguments, or five with a width, are the accented form. The check below still lets
        // a lone width through.
        if (stack_.size() >= 4) return fail("accented charstrings are not supported");
        TRY(exactly(0));
        finished_ = true;
        return {};
      // No width is looked for here, because a path must open with a move, and that move has
      // already dealt with it.
      default: return builder_.draw(opcode, stack_);
    }
  }

  // The glyph's first operator that is not a drawing one may have the width as an extra first argument.
  Result<Arguments> exactly(std::size_t count) {
    const bool may_have_width = !std::exchange(width_seen_, true);
    TRY(expect(stack_.size() == count || (may_have_width && stack_.size() == count + 1)));
    // The width lies at the bottom of the stack, so taking the last `count` values drops it: a
    // first rmoveto with 500 10 20 moves by (10, 20).
    return Arguments(stack_).last(count);
  }

  Status count_stems() {
    // Rounding down to pairs leaves an odd operand to be judged as the width. Five operands on the
    // first operator are a width and two stems; on a later one they are an error.
    stems_ += TRY(exactly(stack_.size() / 2 * 2)).size() / 2;
    return stems_ <= max_stems ? Status{} : fail("too many stem hints");
  }

  const CffFont& font_;
  PdfBudget& budget_;
  OutlineBuilder builder_;
  std::vector<double> stack_;
  std::size_t stems_ = 0;
  bool width_seen_ = false;
  bool finished_ = false;
};

}  // namespace

Result<Outline> cff_glyph_outline(const CffFont& font, std::uint16_t glyph, PdfBudget& budget) {
  const ByteView charstring = TRY(required(font.char_strings.item(glyph), "missing charstring"));
  return CharstringInterpreter(font, budget).outline_of(charstring);
}

}  // namespace vexa::pdf

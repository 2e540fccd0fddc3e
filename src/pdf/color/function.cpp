/*
 * Reads exponential and stitching functions into a tree of PdfFunction objects, and evaluates
 * them. The parser settles domains, bounds and encodings once, so evaluation can divide by the
 * width of a piece without testing it. An evaluation clamps its input, follows one piece at each
 * level down to an exponential function, and on the way back checks and clamps the outputs at each
 * level. stitch_bounds() walks the same tree and maps inner inputs back to outer ones.
 */
#include "pdf/color/function.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

// Depth counts from 0, so 32 levels are accepted. It also bounds the recursion of the methods that
// walk the finished tree.
constexpr int max_function_depth = 31;
constexpr std::string_view not_finite = "function value is not finite";

double nudged(double value, Nudge nudge) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // Moves to the neighbouring double; the infinities just give the direction.
  return nudge == Nudge::none ? value : std::nextafter(value, nudge == Nudge::up ? infinity : -infinity);
}

// The direction in which a nudge points after a linear mapping onto the interval from `from` to `to`.
Nudge mapped_nudge(Nudge nudge, double from, double to) {
  // When the interval is a single point, the mapping sends both sides of a step to the same value,
  // so no direction is left.
  if (nudge == Nudge::none || from == to) return Nudge::none;
  // A falling mapping reverses the direction: onto the interval from 1 to 0, up becomes down and
  // down becomes up.
  return (from < to) == (nudge == Nudge::up) ? Nudge::up : Nudge::down;
}

}  // namespace

// Reads one function and those nested in it. The allowance is held by reference, so the nested
// functions, and other calls given the same one, draw on a single count.
class FunctionParser {
 public:
  FunctionParser(PdfDocument& document, std::size_t outputs, PdfFunction::Allowance& allowance)
      : document_(document), outputs_(outputs), allowance_(allowance) {}

  Result<PdfFunction> parse(const PdfObject& value, int depth) {
    if (depth > max_function_depth) return fail("functions are nested too deeply");
    // Tested before the decrement, as the unsigned count would otherwise wrap around.
    if (allowance_.functions == 0) return fail("too many functions");
    --allowance_.functions;

    const PdfObject dictionary = TRY(document_.resolve_reference_chain(value));
    PdfFunction function;
    function.output_count_ = outputs_;
    function.domain_ = TRY(intervals(dictionary, "Domain", 1)).front();
    const auto [from, to] = function.domain_;
    // evaluate_piece() divides by the width of a domain, which therefore has to be positive and
    // finite.
    if (from >= to || !std::isfinite(to - from)) return fail("invalid function /Domain");
    if (dictionary.find("Range") != nullptr) function.range_ = TRY(intervals(dictionary, "Range", outputs_));
    // std::clamp() needs its limits in order. Equal limits are allowed and pin the output to one
    // value.
    if (std::ranges::any_of(function.range_, [](Interval range) { return range.from > range.to; })) {
      return fail("invalid function /Range");
    }

    const double type = TRY(resolve_number(document_, dictionary.get("FunctionType")));
    if (type != 2 && type != 3) return fail("unsupported function type {}", type);
    TRY(type == 2 ? read_exponential(dictionary, function) : read_stitching(dictionary, function, depth));
    return function;
  }

 private:
  using Interval = PdfFunction::Interval;

  Result<std::vector<double>> numbers(const PdfObject& dictionary, std::string_view key, std::size_t count) {
    auto values = resolve_numbers(document_, dictionary.get(key));
    // The count must match exactly: surplus numbers fail just as missing ones do.
    if (!values || values->size() != count) return fail("invalid function /{}", key);
    return values;
  }

  Result<std::vector<Interval>> intervals(const PdfObject& dictionary, std::string_view key,
                                          std::size_t count) {
    const auto values = TRY(numbers(dictionary, key, 2 * count));
    std::vector<Interval> result(count);
    // Neighbouring numbers form a pair: 0 1 0 0.5 gives the intervals from 0 to 1 and from 0 to
    // 0.5.
    for (std::size_t i = 0; i < count; ++i) result[i] = {values[2 * i], values[2 * i + 1]};
    return result;
  }

  Result<PdfFunction::Outputs> end_values(const PdfObject& dictionary, std::string_view key,
                                          double fallback) {
    // The fallback fills the first output alone, which is enough because it is kept just for
    // functions of one output. With more outputs, the entry has to supply them.
    PdfFunction::Outputs values{fallback};
    if (outputs_ != 1 || dictionary.find(key) != nullptr) {
      std::ranges::copy(TRY(numbers(dictionary, key, outputs_)), values.begin());
    }
    return values;
  }

  Status read_exponential(const PdfObject& dictionary, PdfFunction& function) {
    function.exponent_ = TRY(resolve_number(document_, dictionary.get("N")));
    // Keeps std::pow() within its real, finite cases: a negative input with a fractional exponent
    // gives NaN, and 0 with a negative exponent gives infinity. Negative domains are refused for
    // whole exponents too.
    if (function.domain_.from < 0 || (function.domain_.from == 0 && function.exponent_ < 0)) {
      return fail("function /N does not suit its /Domain");
    }
    function.c0_ = TRY(end_values(dictionary, "C0", 0));
    function.c1_ = TRY(end_values(dictionary, "C1", 1));
    return {};
  }

  Status read_stitching(const PdfObject& dictionary, PdfFunction& function, int depth) {
    const PdfObject entry = TRY(document_.resolve_entry(dictionary, "Functions"));
    const Array* pieces = entry.as_array();
    if (pieces == nullptr || pieces->empty()) return fail("invalid function /Functions");
    // Each piece takes at least one from the allowance, so too long a list can be refused before
    // any piece is read.
    if (pieces->size() > allowance_.functions) return fail("too many functions");

    // Bounds lie between pieces: three pieces have two bounds and three encodings. They must be
    // stored before piece_domain() is called below.
    function.bounds_ = TRY(numbers(dictionary, "Bounds", pieces->size() - 1));
    function.encode_ = TRY(intervals(dictionary, "Encode", pieces->size()));
    for (std::size_t i = 0; i < pieces->size(); ++i) {
      const Interval domain = function.piece_domain(i);
      // Holding this for each piece makes the bounds strictly increasing and keeps them inside the
      // domain. Bounds of 0.5 and 0.5 fail at the second piece, whose domain would be empty.
      if (domain.from >= domain.to) return fail("invalid function /Bounds");
      if (!std::isfinite(function.encode_[i].to - function.encode_[i].from)) {
        return fail("invalid function /Encode");
      }
      function.pieces_.push_back(TRY(parse((*pieces)[i], depth + 1)));
    }
    return {};
  }

  PdfDocument& document_;
  std::size_t outputs_;
  PdfFunction::Allowance& allowance_;
};

Result<PdfFunction> PdfFunction::parse(PdfDocument& document, const PdfObject& value, std::size_t outputs,
                                       Allowance& allowance) {
  if (outputs == 0 || outputs > max_outputs) return fail("unsupported number of function outputs");
  return FunctionParser(document, outputs, allowance).parse(value, 0);
}

Result<PdfFunction> PdfFunction::parse(PdfDocument& document, const PdfObject& value, std::size_t outputs) {
  // A fresh allowance for this call alone; the other overload lets a caller spread one over
  // several functions.
  Allowance allowance;
  return parse(document, value, outputs, allowance);
}

Result<PdfFunction::Outputs> PdfFunction::evaluate(double input, Nudge nudge) const {
  // Nudging comes before clamping, so a nudge at an end of the domain cannot leave it.
  input = std::clamp(nudged(input, nudge), domain_.from, domain_.to);
  Outputs outputs = pieces_.empty() ? interpolate(input) : TRY(evaluate_piece(input, nudge));
  for (std::size_t k = 0; k < output_count_; ++k) {
    // Must come before the clamp, which would turn an infinity into an ordinary end of the range.
    if (!std::isfinite(outputs[k])) return fail(not_finite);
    if (!range_.empty()) outputs[k] = std::clamp(outputs[k], range_[k].from, range_[k].to);
  }
  return outputs;
}

PdfFunction::Outputs PdfFunction::interpolate(double input) const {
  const double weight = exponent_ == 1 ? input : std::pow(input, exponent_);
  Outputs outputs{};
  // With an exponent of 2, an input of 0.5 has the weight 0.25, so outputs from 0 to 1 give 0.25.
  // A weight of 0 gives c0.
  for (std::size_t k = 0; k < output_count_; ++k) outputs[k] = (c1_[k] - c0_[k]) * weight + c0_[k];
  return outputs;
}

Result<PdfFunction::Outputs> PdfFunction::evaluate_piece(double input, Nudge nudge) const {
  // An input equal to a bound belongs to the piece after it: with a bound at 0.5, 0.5 picks piece
  // 1 and the double just below it piece 0. The index is at most the number of bounds, which is
  // that of the last piece.
  const std::size_t index = std::ranges::upper_bound(bounds_, input) - bounds_.begin();
  const Interval domain = piece_domain(index);
  const auto [from, to] = encode_[index];
  // On a piece from 0.5 to 1 encoded from 1 to 0, an input of 0.625 lies a quarter of the way
  // along and becomes 0.75.
  const double encoded = (to - from) * ((input - domain.from) / (domain.to - domain.from)) + from;
  if (!std::isfinite(encoded)) return fail(not_finite);
  // The nudge is passed on, turned round if need be, because the mapping may round away the tiny
  // shift that was made at this level.
  return pieces_[index].evaluate(encoded, mapped_nudge(nudge, from, to));
}

PdfFunction::Interval PdfFunction::piece_domain(std::size_t index) const {
  return {index == 0 ? domain_.from : bounds_[index - 1],
          index == bounds_.size() ? domain_.to : bounds_[index]};
}

std::uint64_t PdfFunction::evaluation_cost() const {
  constexpr std::uint64_t base_cost = 4;
  if (pieces_.empty()) return base_cost;
  std::uint64_t dearest = 0;
  for (const PdfFunction& piece : pieces_) dearest = std::max(dearest, piece.evaluation_cost());
  // One evaluation enters a single piece, so the dearest stands for them all, and the search among
  // n pieces adds the whole part of log2 n. Eight exponential pieces cost 4 + 4 + 3 = 11.
  return dearest + base_cost + std::bit_width(pieces_.size()) - 1;
}

Result<std::vector<double>> PdfFunction::stitch_bounds() const {
  std::vector<double> inputs{domain_.from, domain_.to};
  inputs.insert(inputs.end(), bounds_.begin(), bounds_.end());
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const auto [from, to] = encode_[i];
    // The piece receives the same input throughout, so its inner bounds cannot show, and the
    // division below would be by zero.
    if (from == to) continue;
    const Interval domain = piece_domain(i);
    const std::vector<double> inner_inputs = TRY(pieces_[i].stitch_bounds());
    for (const double inner : inner_inputs) {
      // The encoding never reaches this inner input, so it matches no input of this function.
      if (inner < std::min(from, to) || inner > std::max(from, to)) continue;
      // The inverse of the mapping in evaluate_piece(): an inner bound at 0.5, in a piece from 0.5
      // to 1 encoded from 0 to 1, lies at 0.75 here.
      inputs.push_back(((inner - from) / (to - from)) * (domain.to - domain.from) + domain.from);
      if (!std::isfinite(inputs.back())) return fail(not_finite);
    }
  }
  return inputs;
}

}  // namespace vexa::pdf

// Exponential and stitching functions of one input (ISO 32000-1, 7.10.3 and 7.10.4).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

class PdfDocument;

// Asks for the value just above or below an input, which tells the two sides of a step apart.
enum class Nudge { none, up, down };

class PdfFunction {
 public:
  static constexpr std::size_t max_outputs = 4;
  using Outputs = std::array<double, max_outputs>;

  // How many more function dictionaries, nested ones included, may be read.
  struct Allowance {
    std::size_t functions = 1024;
  };

  // Fails for the other function types, and unless the function has `outputs` outputs, from 1 to max_outputs.
  static Result<PdfFunction> parse(PdfDocument& document, const PdfObject& value, std::size_t outputs,
                                   Allowance& allowance);
  static Result<PdfFunction> parse(PdfDocument& document, const PdfObject& value, std::size_t outputs);

  // Outputs beyond the count that `parse` was given are 0. Fails when a value is not finite.
  Result<Outputs> evaluate(double input, Nudge nudge = Nudge::none) const;

  // The units of work that one evaluation is charged.
  std::uint64_t evaluation_cost() const;

  // The ends of the domain and every input at which another piece takes over: unsorted, and with duplicates.
  Result<std::vector<double>> stitch_bounds() const;

 private:
  friend class FunctionParser;

  struct Interval {
    double from = 0;
    double to = 0;
  };

  PdfFunction() = default;

  Outputs interpolate(double input) const;
  Result<Outputs> evaluate_piece(double input, Nudge nudge) const;
  Interval piece_domain(std::size_t index) const;

  std::size_t output_count_ = 0;
  Interval domain_;
  std::vector<Interval> range_;  // Empty, or one for each output.

  // An exponential function.
  Outputs c0_{};
  Outputs c1_{};
  double exponent_ = 1;

  // A stitching function, which has at least one piece.
  std::vector<PdfFunction> pieces_;
  std::vector<double> bounds_;
  std::vector<Interval> encode_;
};

}  // namespace vexa::pdf

/*
 * Gives the reader tests short names for the builder and result helpers, prints objects as PDF
 * text when an expectation fails, and makes repeatable input data.
 */
#pragma once

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "pdf/reader/writer.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::pdf {

using test::error_of;
using test::must;
using test::parse_value;
using test::PdfBuilder;
using test::TestDocument;

inline void PrintTo(const PdfObject& object, std::ostream* out) {
  Bytes text;
  must(write_object(object, text));
  *out << as_text(text);
}

inline std::string text_of(const StreamData& data) { return std::string(as_text(data.view())); }

inline std::string repeat(std::string_view text, std::size_t count) {
  std::string repeated;
  for (std::size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

inline std::string noise(std::size_t size) {
  // Seeded by the size, so equal sizes give equal bytes and a test can generate its expected data
  // anew.
  std::mt19937 random(size);
  std::string bytes(size, 0);
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// By zlib. A negative window gives bare deflate data, and 16 more gives gzip.
inline std::string deflated(std::string_view data, int window_bits = MAX_WBITS, int level = 6) {
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
  std::string input(data);
  // deflateBound leaves room for the whole output, so a single call with Z_FINISH ends the stream.
  std::string output(deflateBound(&stream, input.size()), 0);
  stream.next_in = reinterpret_cast<Bytef*>(input.data());
  stream.avail_in = input.size();
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = output.size();
  deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return output;
}

// A stop test that passes until `stopped` is set.
inline StopTest stop_when(const bool& stopped) {
  // The lambda holds a reference, so the flag must outlive the stop test.
  return StopTest([&stopped] { return stopped ? Status(fail("stopped")) : Status(); });
}

}  // namespace vexa::pdf

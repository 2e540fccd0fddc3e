#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/bounded_buffer.h"

namespace vexa::pdf {

inline constexpr std::string_view pdf_output_exceeded = "PDF output byte limit exceeded";

// What stands between a stream's dictionary and its data, and after the data.
inline constexpr std::string_view stream_opening = "\nstream\n";
inline constexpr std::string_view stream_closing = "\nendstream";

// Lays out a file with a classic cross-reference table (ISO 32000-1, 7.5), its objects numbered from 1 as
// they come. The first write that would pass the limit fails with `pdf_output_exceeded`.
class ClassicFileWriter {
 public:
  static Result<ClassicFileWriter> begin(std::string_view version, std::uint64_t limit);

  // The object's text is the pieces, one after the other.
  Status add_object(std::initializer_list<ByteView> pieces);

  // `trailer_entries` are those after /Size, each on a line of its own.
  Result<Bytes> finish(std::string_view trailer_entries) &&;

 private:
  explicit ClassicFileWriter(std::uint64_t limit) : file_(limit, pdf_output_exceeded) {}

  BoundedBuffer file_;
  std::string table_rows_;
  std::uint64_t count_ = 0;
};

}  // namespace vexa::pdf

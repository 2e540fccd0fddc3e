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
  // `expected_size`, when known, is the length of the whole file, which is then built in place.
  static Result<ClassicFileWriter> begin(std::string_view version, std::uint64_t limit,
                                         std::uint64_t expected_size = 0);

  // One that lays the same file out only to measure it: it fails as the other would, and holds no bytes.
  static Result<ClassicFileWriter> measure(std::string_view version, std::uint64_t limit);

  // The object's text is the pieces, one after the other.
  Status add_object(std::initializer_list<ByteView> pieces);

  // Writes the cross-reference table and the trailer. `trailer_entries` are those after /Size, each on a line
  // of its own. Nothing may be added afterwards.
  Status close(std::string_view trailer_entries);

  std::uint64_t size() const { return file_.size(); }
  Bytes take() && { return std::move(file_).take(); }

  // close(), then take().
  Result<Bytes> finish(std::string_view trailer_entries) &&;

 private:
  explicit ClassicFileWriter(BoundedBuffer file) : file_(std::move(file)) {}

  Status write_header(std::string_view version);

  BoundedBuffer file_;
  std::string table_rows_;
  std::uint64_t count_ = 0;
};

}  // namespace vexa::pdf

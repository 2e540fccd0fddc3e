/*
 * Builds a PDF file front to back: header, numbered objects, then the table and trailer. Each
 * object leaves a row with its offset in `table_rows_`, which close() writes out, so every object
 * has to be added before it.
 */
#include "pdf/edit/classic_file.h"

namespace vexa::pdf {

Result<ClassicFileWriter> ClassicFileWriter::begin(std::string_view version, std::uint64_t limit,
                                                   std::uint64_t expected_size) {
  ClassicFileWriter writer(BoundedBuffer(limit, pdf_output_exceeded));
  writer.file_.reserve(expected_size);
  TRY(writer.write_header(version));
  return writer;
}

Result<ClassicFileWriter> ClassicFileWriter::measure(std::string_view version, std::uint64_t limit) {
  ClassicFileWriter writer(BoundedBuffer::counting(limit, pdf_output_exceeded));
  TRY(writer.write_header(version));
  return writer;
}

Status ClassicFileWriter::write_header(std::string_view version) {
  // The comment tells programs that the file is binary.
  return file_.append(fmt::format("%PDF-{}\n%\xC2\x81\xC2\x81\xC2\x81\xC2\x81\n\n", version));
}

Status ClassicFileWriter::add_object(std::initializer_list<ByteView> pieces) {
  // The size before the object is written is its offset. After the 20 bytes of a "1.7" header, the
  // first row reads "0000000020 00000 n ".
  table_rows_ += fmt::format("{:010} 00000 n \n", file_.size());
  TRY(file_.append(fmt::format("{} 0 obj\n", ++count_)));
  for (const ByteView piece : pieces) TRY(file_.append(piece));
  return file_.append("\nendobj\n\n");
}

Status ClassicFileWriter::close(std::string_view trailer_entries) {
  // `file_.size()` is taken before this append, so it is the offset of "xref". The count includes
  // the free entry 0: three objects give "0 4" and /Size 4.
  return file_.append(fmt::format(
      "xref\n0 {0}\n0000000000 65535 f \n{1}trailer\n<<\n/Size {0}\n{2}>>\n\nstartxref\n{3}\n%%EOF",
      count_ + 1, table_rows_, trailer_entries, file_.size()));
}

Result<Bytes> ClassicFileWriter::finish(std::string_view trailer_entries) && {
  TRY(close(trailer_entries));
  return std::move(*this).take();
}

}  // namespace vexa::pdf

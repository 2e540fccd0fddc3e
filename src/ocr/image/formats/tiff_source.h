#pragma once

#include <tiffio.h>

#include <string>

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::ocr {

// A libtiff handle over bytes in memory, whose messages are kept instead of printed.
class TiffSource {
 public:
  explicit TiffSource(ByteView bytes) : bytes_(bytes) {}
  TiffSource(const TiffSource&) = delete;
  TiffSource& operator=(const TiffSource&) = delete;
  ~TiffSource();

  // Reads the header and the first directory.
  Status open();

  TIFF* handle() const { return tiff_; }

  // Reading fails once `stop` does.
  void set_stop_test(StopTest stop) { stop_ = std::move(stop); }

  // Why the last libtiff call failed.
  Failure failure() const;

  // The value of a tag with a single one: the file's, else the format's default, else `absent`.
  template <typename T>
  T field(std::uint32_t tag, T absent = {}) const {
    TIFFGetFieldDefaulted(tiff_, tag, &absent);
    return absent;
  }

 private:
  static tmsize_t on_read(thandle_t self, void* destination, tmsize_t count);
  static toff_t on_seek(thandle_t self, toff_t offset, int whence);
  static int on_error(TIFF*, void* self, const char* module, const char* format, va_list arguments);

  ByteView bytes_;
  std::uint64_t position_ = 0;
  StopTest stop_;
  std::string error_ = "corrupt TIFF data";
  TIFF* tiff_ = nullptr;
};

}  // namespace vexa::ocr

/*
 * Presents bytes in memory to libtiff as a read-only file, through callbacks that get this object
 * as their handle. Seeking sets the position, reading copies from there and advances it, and the
 * error callback keeps the latest message for failure() to return.
 */
#include "ocr/image/formats/tiff_source.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/arithmetic.h"
#include "base/utf8.h"

namespace vexa::ocr {
namespace {

// What libtiff may allocate at once for itself, beyond a copy of the file: tag arrays and codec state.
constexpr std::uint64_t max_library_buffer_bytes = 256 << 20;

constexpr int message_handled = 1;

}  // namespace

TiffSource::~TiffSource() {
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

Status TiffSource::open() {
  const std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                                 TIFFOpenOptionsFree);
  if (!options) return fail("out of memory");
  // The cap grows with the file, since libtiff may need a buffer as large as the data it reads.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                      saturating_cast<tmsize_t>(bytes_.size() + max_library_buffer_bytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, this);
  TIFFOpenOptionsSetWarningHandlerExtR(
      options.get(), [](TIFF*, void*, const char*, const char*, va_list) { return message_handled; },
      nullptr);
  // The "m" turns off memory mapping, so that reads go through on_read and its stop test.
  tiff_ = TIFFClientOpenExt(
      "image", "rm", this, on_read, [](thandle_t, void*, tmsize_t) -> tmsize_t { return -1; }, on_seek,
      [](thandle_t) { return 0; },
      [](thandle_t self) -> toff_t { return static_cast<TiffSource*>(self)->bytes_.size(); }, nullptr,
      nullptr, options.get());
  if (tiff_ == nullptr) return failure();
  return {};
}

Failure TiffSource::failure() const {
  // A stop makes on_read return 0, which libtiff sees as a read error. Asking the test first
  // reports the stop instead of that message.
  const Status status = stop_();
  return status ? fail(error_) : fail(status.error());
}

tmsize_t TiffSource::on_read(thandle_t self, void* destination, tmsize_t count) {
  auto& source = *static_cast<TiffSource*>(self);
  if (count < 0 || !source.stop_()) return 0;
  // The position may lie past the end; clamping it leaves an empty rest and a read of 0 bytes.
  const ByteView rest =
      source.bytes_.subspan(std::min<std::uint64_t>(source.position_, source.bytes_.size()));
  const std::size_t length = std::min<std::size_t>(count, rest.size());
  std::ranges::copy(rest.first(length), static_cast<std::uint8_t*>(destination));
  source.position_ += length;
  return static_cast<tmsize_t>(length);
}

toff_t TiffSource::on_seek(thandle_t self, toff_t offset, int whence) {
  auto& source = *static_cast<TiffSource*>(self);
  if (whence == SEEK_CUR) offset += source.position_;
  if (whence == SEEK_END) offset += source.bytes_.size();
  return source.position_ = offset;
}

int TiffSource::on_error(TIFF*, void* self, const char* /*module*/, const char* format, va_list arguments) {
  char message[256];
  // Cuts the message at 255 bytes, possibly within a character, so it is made valid UTF-8 next.
  std::vsnprintf(message, sizeof message, format, arguments);
  static_cast<TiffSource*>(self)->error_ = to_valid_utf8(message);
  return message_handled;
}

}  // namespace vexa::ocr

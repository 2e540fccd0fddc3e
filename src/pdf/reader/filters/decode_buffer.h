#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/reader/pdf_budget.h"
#include "pdf/reader/stream_data.h"

namespace vexa::pdf {

// Growing output whose capacity is charged to the pool before it is allocated, and only while it is held.
class DecodeBuffer {
 public:
  // To pass `cap` counts as a refusal by the decoded-byte allowance, though nothing is charged to that here.
  DecodeBuffer(PdfBudget& budget, std::uint64_t cap) : budget_(budget), cap_(cap), charge_(budget.pool()) {}

  Status push(std::uint8_t byte) {
    if (bytes_.size() == charge_.bytes()) TRY(make_room(1));
    bytes_.push_back(byte);
    return {};
  }
  Status append(ByteView chunk);
  Status repeat(std::uint8_t byte, std::size_t count);

  MutableByteView bytes() { return bytes_; }
  void truncate(std::size_t size) { bytes_.resize(size); }

  StreamData finish() && { return {std::move(bytes_), std::move(charge_)}; }

 private:
  Status make_room(std::uint64_t count);

  PdfBudget& budget_;
  std::uint64_t cap_;
  Bytes bytes_;
  PoolReservation charge_;  // The capacity.
};

}  // namespace vexa::pdf

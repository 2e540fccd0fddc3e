/*
 * Data is decrypted in place with RC4 or with AES in chained blocks, under a key that is usually
 * derived per object. Long data goes through in pieces, with a poll of the budget before each, so
 * that a stop request takes effect midway. Cipher state outlives the pieces, which makes the
 * result the same as for a single pass.
 */
#include "pdf/reader/security/ciphers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "base/arithmetic.h"
#include "codecs/aes.h"
#include "codecs/digest.h"

namespace vexa::pdf {
namespace {

using codecs::aes_block_size;

// A multiple of the block size, so a piece never splits an AES block.
constexpr std::size_t piece_size = 4096 * aes_block_size;

// The key must not be empty, as its size is a divisor in the key setup. Copying is disabled so
// that the destructor wipes the one instance of the state.
class Rc4 {
 public:
  Rc4(ByteView key, std::uint8_t mask) {
    std::iota(state_.begin(), state_.end(), 0);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state_.size(); ++i) {
      // The sum wraps modulo 256 through the 8-bit type, as the algorithm requires.
      j += state_[i] + (key[i % key.size()] ^ mask);
      std::swap(state_[i], state_[j]);
    }
  }
  Rc4(const Rc4&) = delete;
  Rc4& operator=(const Rc4&) = delete;
  ~Rc4() { explicit_bzero(this, sizeof(*this)); }

  void apply(MutableByteView data) {
    for (std::uint8_t& byte : data) {
      j_ += state_[++i_];
      std::swap(state_[i_], state_[j_]);
      byte ^= state_[static_cast<std::uint8_t>(state_[i_] + state_[j_])];
    }
  }

 private:
  std::array<std::uint8_t, 256> state_;
  std::uint8_t i_ = 0;
  std::uint8_t j_ = 0;
};

template <typename Cipher>
Status apply_in_pieces(MutableByteView data, PdfBudget& budget, Cipher cipher) {
  for (std::size_t start = 0; start < data.size(); start += piece_size) {
    const MutableByteView piece = data.subspan(start, std::min(piece_size, data.size() - start));
    TRY(budget.poll(piece.size()));
    cipher(piece);
  }
  return {};
}

void strip_padding(Bytes& data) {
  // A final 3 is removed only with two more 3s before it. A final 0 passes the test below but
  // removes nothing. The data is whole blocks here, so the count cannot exceed its size.
  if (data.empty() || data.back() > aes_block_size) return;
  const std::uint8_t count = data.back();
  if (std::count(data.end() - count, data.end(), count) == count) data.resize(data.size() - count);
}

Status decrypt_aes(ByteView key, Bytes& data, PdfBudget& budget) {
  if (data.size() < aes_block_size) {
    data.clear();
    return {};
  }
  // The first block is the initialization vector, not data. An input of 36 bytes leaves 20, which
  // are then filled up to 32.
  codecs::AesBlock chain;
  std::copy_n(data.begin(), chain.size(), chain.begin());
  data.erase(data.begin(), data.begin() + aes_block_size);
  data.resize(ceil_div(data.size(), aes_block_size) * aes_block_size);
  const codecs::AesKeySchedule schedule = TRY(codecs::aes_expand_key(key));
  TRY(apply_in_pieces(data, budget,
                      [&](MutableByteView piece) { aes_decrypt_blocks(schedule, piece, chain); }));
  strip_padding(data);
  return {};
}

}  // namespace

Bytes derive_object_key(ByteView file_key, ObjectId id, CryptMethod method) {
  Bytes input = to_bytes(file_key);
  if (method == CryptMethod::aes_v3) return input;
  append_le<std::uint16_t>(input, static_cast<std::uint16_t>(id.number));
  input.push_back(static_cast<std::uint8_t>(id.number >> 16));
  append_le<std::uint16_t>(input, static_cast<std::uint16_t>(id.generation));
  // Taken before the salt is added, which must not lengthen the key. A 5-byte file key gives 10
  // bytes; a 16-byte one gives 21, cut to the digest's 16.
  const std::size_t length = input.size();
  if (method == CryptMethod::aes_v2) append(input, "sAlT");
  const auto digest = codecs::md5_digest(input);
  return to_bytes(ByteView(digest).first(std::min(length, digest.size())));
}

void rc4_apply(ByteView key, std::uint8_t mask, MutableByteView data) { Rc4(key, mask).apply(data); }

Status decrypt_bytes(CryptMethod method, ByteView key, Bytes& data, PdfBudget& budget) {
  if (method == CryptMethod::none) return {};
  constexpr std::uint64_t key_schedule_work = 256;
  // Charged for empty data too, so that a great many tiny strings still reach the stop test.
  TRY(budget.poll(key_schedule_work));
  if (method != CryptMethod::rc4) return decrypt_aes(key, data, budget);
  Rc4 rc4(key, 0);
  return apply_in_pieces(data, budget, [&rc4](MutableByteView piece) { rc4.apply(piece); });
}

}  // namespace vexa::pdf

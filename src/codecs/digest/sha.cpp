// SHA-1 and SHA-2 (FIPS 180-4), and SM3 (GB/T 32905), which is built of the same pieces.
#include <algorithm>
#include <bit>

#include "codecs/digest/compress.h"

namespace vexa::codecs::digest {
namespace {

// The fractional parts of the cube roots of the first 80 primes. SHA-256 takes their upper halves.
constexpr std::uint64_t cube_roots[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC, 0x3956C25BF348B538,
    0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118, 0xD807AA98A3030242, 0x12835B0145706FBE,
    0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2, 0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235,
    0xC19BF174CF692694, 0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5, 0x983E5152EE66DFAB,
    0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4, 0xC6E00BF33DA88FC2, 0xD5A79147930AA725,
    0x06CA6351E003826F, 0x142929670A0E6E70, 0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED,
    0x53380D139D95B3DF, 0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30, 0xD192E819D6EF5218,
    0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8, 0x19A4C116B8D2D0C8, 0x1E376C085141AB53,
    0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8, 0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373,
    0x682E6FF3D6B2B8A3, 0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B, 0xCA273ECEEA26619C,
    0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178, 0x06F067AA72176FBA, 0x0A637DC5A2C898A6,
    0x113F9804BEF90DAE, 0x1B710B35131C471B, 0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC,
    0x431D67C49C100D4C, 0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817};

// Takes the bits of y where x has a 1 and those of z elsewhere. The two terms share no bits, so
// `^` acts as an or.
template <typename Word>
constexpr Word choose(Word x, Word y, Word z) {
  return (x & y) ^ (~x & z);
}

// Each bit is the value that at least two of the three have.
template <typename Word>
constexpr Word majority(Word x, Word y, Word z) {
  return (x & y) ^ (x & z) ^ (y & z);
}

// A message schedule with its first sixteen words filled in.
template <typename Word, std::size_t Length>
std::array<Word, Length> start_schedule(ByteView block) {
  // Left uninitialised beyond word 15: the caller must fill the rest, in ascending order, before
  // reading it.
  std::array<Word, Length> schedule;
  for (std::size_t t = 0; t < 16; ++t) schedule[t] = load_be<Word>(&block[t * sizeof(Word)]);
  return schedule;
}

// Copies the part of the chain that an algorithm uses, five words for SHA-1 and eight for the
// others here. The chain itself must stay intact until the end of the block.
template <std::size_t Count, typename Word, std::size_t Length>
std::array<Word, Count> first_words(const std::array<Word, Length>& chain) {
  std::array<Word, Count> words;
  std::copy_n(chain.begin(), Count, words.begin());
  return words;
}

using Shifts = std::array<int, 3>;

// The amounts in the four functions of 4.1.2 and 4.1.3.
struct Sha2Shape {
  // Also the length of the schedule and the number of cube roots used.
  std::size_t rounds;
  Shifts sum0, sum1, sigma0, sigma1;
};

template <typename Word>
constexpr Word sum(Word x, Shifts by) {
  return std::rotr(x, by[0]) ^ std::rotr(x, by[1]) ^ std::rotr(x, by[2]);
}

// Unlike in `sum`, the third amount is a plain shift, whose bits fall off the end.
template <typename Word>
constexpr Word sigma(Word x, Shifts by) {
  return std::rotr(x, by[0]) ^ std::rotr(x, by[1]) ^ x >> by[2];
}

// `Word` and `Length` follow from the array passed in: the narrow one gives SHA-256, the wide one
// SHA-512. Both arrays are longer than eight words, and the rest is left alone.
template <Sha2Shape Shape, typename Word, std::size_t Length>
void compress_sha2(std::array<Word, Length>& chain, ByteView block) {
  auto w = start_schedule<Word, Shape.rounds>(block);
  // Has to run upwards, since w[t] needs w[t - 2], which from t = 18 on is itself computed here.
  for (std::size_t t = 16; t < w.size(); ++t) {
    w[t] = sigma(w[t - 2], Shape.sigma1) + w[t - 7] + sigma(w[t - 15], Shape.sigma0) + w[t - 16];
  }
  auto words = first_words<8>(chain);
#pragma GCC unroll 8
  for (std::size_t t = 0; t < w.size(); ++t) {
    const auto [a, b, c, d, e, f, g, h] = words;
    // For 32-bit words the shift is 32, so 0x428A2F98D728AE22 gives 0x428A2F98; for 64-bit words
    // it is 0.
    const auto constant = static_cast<Word>(cube_roots[t] >> (64 - 8 * sizeof(Word)));
    const Word t1 = h + sum(e, Shape.sum1) + choose(e, f, g) + constant + w[t];
    const Word t2 = sum(a, Shape.sum0) + majority(a, b, c);
    // Every word moves down one place; only the first and the fifth get new values.
    words = {t1 + t2, a, b, c, d + t1, e, f, g};
  }
  for (std::size_t i = 0; i < words.size(); ++i) chain[i] += words[i];
}

}  // namespace

void compress_sha1(DigestChain& chain, ByteView block) {
  constexpr std::uint32_t constants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
  auto w = start_schedule<std::uint32_t, 80>(block);
  for (std::size_t t = 16; t < w.size(); ++t)
    w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  auto words = first_words<5>(chain.narrow);
  for (std::size_t t = 0; t < w.size(); ++t) {
    const auto [a, b, c, d, e] = words;
    // Four rounds of 20 steps, so t = 79 gives 3, the last constant.
    const std::size_t round = t / 20;
    // Rounds 1 and 3 share the plain exclusive or and differ only in their constant.
    const std::uint32_t mixed = round == 0 ? choose(b, c, d) : round == 2 ? majority(b, c, d) : b ^ c ^ d;
    words = {std::rotl(a, 5) + mixed + e + constants[round] + w[t], a, std::rotl(b, 30), c, d};
  }
  for (std::size_t i = 0; i < words.size(); ++i) chain.narrow[i] += words[i];
}

// The same code as SHA-512 with 64 rounds and other amounts. SHA-224 runs through here too, since
// it differs only in its starting words and output length.
void compress_sha256(DigestChain& chain, ByteView block) {
  compress_sha2<Sha2Shape{64, {2, 13, 22}, {6, 11, 25}, {7, 18, 3}, {17, 19, 10}}>(chain.narrow, block);
}

void compress_sha512(DigestChain& chain, ByteView block) {
  compress_sha2<Sha2Shape{80, {28, 34, 39}, {14, 18, 41}, {1, 8, 7}, {19, 61, 6}}>(chain.wide, block);
}

void compress_sm3(DigestChain& chain, ByteView block) {
  const auto p0 = [](std::uint32_t x) { return x ^ std::rotl(x, 9) ^ std::rotl(x, 17); };
  const auto p1 = [](std::uint32_t x) { return x ^ std::rotl(x, 15) ^ std::rotl(x, 23); };
  // Four words more than there are steps, because step j also reads w[j + 4], up to w[67].
  auto w = start_schedule<std::uint32_t, 68>(block);
  for (std::size_t j = 16; j < w.size(); ++j) {
    w[j] = p1(w[j - 16] ^ w[j - 9] ^ std::rotl(w[j - 3], 15)) ^ std::rotl(w[j - 13], 7) ^ w[j - 6];
  }
  auto words = first_words<8>(chain.narrow);
  // Signed, since j is also the rotation count that `std::rotl` takes as an int. It wraps at 32,
  // so step 33 rotates its constant by 1.
  for (int j = 0; j < 64; ++j) {
    const auto [a, b, c, d, e, f, g, h] = words;
    // The first 16 steps use another constant and plain exclusive ors in place of `majority` and
    // `choose`.
    const bool early = j < 16;
    const std::uint32_t ss1 =
        std::rotl(std::rotl(a, 12) + e + std::rotl(early ? 0x79CC4519U : 0x7A879D8AU, j), 7);
    const std::uint32_t ss2 = ss1 ^ std::rotl(a, 12);
    const std::uint32_t tt1 = (early ? a ^ b ^ c : majority(a, b, c)) + d + ss2 + (w[j] ^ w[j + 4]);
    const std::uint32_t tt2 = (early ? e ^ f ^ g : choose(e, f, g)) + h + ss1 + w[j];
    words = {tt1, a, std::rotl(b, 9), c, p0(tt2), e, std::rotl(f, 19), g};
  }
  // SM3 combines the result with the old chain by exclusive or, where SHA-1 and SHA-2 add.
  for (std::size_t i = 0; i < words.size(); ++i) chain.narrow[i] ^= words[i];
}

}  // namespace vexa::codecs::digest

/*
 * Compares the checksums, digests, Base64 and AES with zlib, OpenSSL and the system's own
 * programs, or with published values where none of these serves as reference. Input is also fed in
 * pieces, because a state carried from one call to the next must give the same result as a single
 * call. Lengths are chosen around block and padding borders.
 */
#include "codecs/digest.h"

#include <openssl/evp.h>
#include <zlib.h>

#include "codecs/aes.h"
#include "codecs/base64.h"
#include "codecs/checksums.h"
#include "codecs/fixtures.h"
#include "support/host.h"
#include "support/results.h"

namespace vexa::codecs {
namespace {

using namespace test;
using enum DigestAlgorithm;

TEST(Checksums, EqualZlibsAtEveryShortLengthAndAcrossPieces) {
  // A long run of FF makes the Adler-32 sums grow as fast as they can, so a reduction put off too
  // long would overflow.
  std::vector<Bytes> inputs = {Bytes(300'000, 0xFF), noise(200'001)};
  for (std::size_t size = 1; size < 50; ++size) inputs.push_back(noise(size));
  for (const ByteView input : inputs) {
    // For one or two bytes the head is empty, which also tests a first call with no data.
    const ByteView head = input.first(input.size() / 3);
    const ByteView tail = input.subspan(head.size());
    EXPECT_EQ(crc32_ieee(tail, crc32_ieee(head)), crc32(0, input.data(), input.size()));
    EXPECT_EQ(adler32_update(tail, adler32_update(head)), adler32(1, input.data(), input.size()));
  }
  // Both halves of this start value are at or above the modulus 65521, and they are reduced even
  // with no data: FFF1 becomes 0 and FFFF becomes 65535 - 65521 = 14.
  EXPECT_EQ(adler32_update({}, 0xFFFFFFF1), 0x000E0000U);
}

TEST(Base64, EqualsOpenSsls) {
  for (const std::size_t size : {0, 1, 2, 3, 4, 1000}) {
    const Bytes input = noise(size);
    // OpenSSL writes four characters for every three bytes begun, then a terminating zero. The
    // returned length leaves out the zero, so the resize drops it.
    Bytes expected(2 * size + 5);
    expected.resize(EVP_EncodeBlock(expected.data(), input.data(), static_cast<int>(size)));
    EXPECT_EQ(base64_encode(input), as_text(expected));
  }
}

TEST(Digest, EqualsOpenSslsAtEveryLengthUpToTwoBlocksHoweverItIsFed) {
  const std::pair<const char*, DigestState> algorithms[] = {
      {"MD5", {md5, 16}},       {"RIPEMD160", {ripemd, 20}}, {"SHA1", {sha1, 20}},
      {"SHA224", {sha256, 28}}, {"SHA256", {sha256, 32}},    {"SHA384", {sha512, 48}},
      {"SHA512", {sha512, 64}}, {"SM3", {sm3, 32}},          {"BLAKE2b512", {blake2b, 64}},
      {"SHA3-224", {sha3, 28}}, {"SHA3-256", {sha3, 32}},    {"SHA3-384", {sha3, 48}},
      {"SHA3-512", {sha3, 64}},
  };
  for (const auto& [name, fresh] : algorithms) {
    // Two blocks and a byte take in every position at which padding fits in the last block or
    // spills into another.
    for (std::size_t size = 0; size <= 2 * fresh.block_size + 1; ++size) {
      const Bytes input = noise(size);
      Bytes expected(fresh.output_length);
      ASSERT_TRUE(
          EVP_Digest(input.data(), size, expected.data(), nullptr, EVP_get_digestbyname(name), nullptr));
      // Single bytes, whole blocks, pieces that straddle blocks, and everything at once. For empty
      // input the last piece size is zero, but the loop below then never runs.
      for (const std::size_t piece : {std::size_t{1}, fresh.block_size, fresh.block_size + 1, size}) {
        DigestState state = fresh;
        for (std::size_t i = 0; i < size; i += piece) {
          digest_update(state, ByteView(input).subspan(i, std::min(piece, size - i)));
        }
        ASSERT_EQ(digest_of(state), expected) << name << " of " << size << " in pieces of " << piece;
      }
    }
  }
  EXPECT_EQ(hex_encode_lower(md5_digest(as_bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digest, MatchesThePublishedRipemdVectors) {
  const std::string_view two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", "cdf26213a150dc3ecb610f18f6b38b46"},
      {two_blocks, "a1aa0689d0fafa2ddc22e88b49133a06"},
      {"", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
      {two_blocks, "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f"},
      {"", "22d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8"},
      {two_blocks, "d034a7950cf722021ba4b84df769a5de2060e259df4c9bb4a4268c0e935bbc7470a969c9d072a1ac"},
  };
  for (const auto& [message, digest] : vectors) {
    // The length of the expected digest selects the variant: 32, 64 and 80 hex digits ask for 16,
    // 32 and 40 bytes.
    EXPECT_EQ(hex_encode_lower(digest_of({ripemd, digest.size() / 2}, as_bytes(message))), digest);
  }
}

// The algorithm's own check: the hash of the hashes of 0, 0 1, 0 1 2 and so on, each with another seed.
TEST(Digest, MurmurHash3GivesItsVerificationValue) {
  Bytes key;
  Bytes hashes;
  for (unsigned size = 0; size < 256; ++size) {
    // Hashing comes before the key grows, so the first round hashes an empty key with seed 256 and
    // the last one 255 bytes with seed 1.
    append(hashes, digest_of({murmur3, 16, 256 - size}, key));
    key.push_back(size);
  }
  EXPECT_EQ(load_le<std::uint32_t>(digest_of({murmur3, 16}, hashes).data()), 0x6384BA69U);
}

TEST(Digest, RunningChecksumsLeadToThoseOfTheSystemsPrograms) {
  Bytes input = noise(200);
  const ScratchDirectory scratch;
  const auto printed_by = [path = scratch.add("input", input)](const std::string& program) {
    // The conversion stops at the first space, so the block or byte count printed after the
    // checksum is ignored.
    return std::stoul(run_program(program + " < " + path).output);
  };
  const auto value = [&](DigestAlgorithm algorithm, std::uint32_t seed = 0) {
    return load_be<std::uint32_t>(digest_of({algorithm, 4, seed}, input).data());
  };
  EXPECT_EQ(value(bsd_sum), printed_by("sum -r"));
  EXPECT_EQ(value(sysv_sum), printed_by("sum -s"));
  // The start value of all ones and the final inversion are left to the caller here, while zlib's
  // function does both itself.
  EXPECT_EQ(~value(crc32_reflected, ~0U), crc32(0, input.data(), input.size()));
  // The file was written earlier and still holds 200 bytes. That length fits in one byte, so one
  // is enough.
  input.push_back(200);  // cksum appends the length.
  EXPECT_EQ(~value(crc32_msb), printed_by("cksum"));
}

TEST(Aes, EqualsOpenSslsCbcModeAndChainsAcrossCalls) {
  const Bytes plaintext = noise(4096);
  const AesBlock vector = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const EVP_CIPHER* cipher : {EVP_aes_128_cbc(), EVP_aes_192_cbc(), EVP_aes_256_cbc()}) {
    const Bytes key = noise(EVP_CIPHER_get_key_length(cipher), 256, 2);
    Bytes expected(plaintext.size());
    int size = static_cast<int>(plaintext.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit(context, cipher, key.data(), vector.data());
    // The plaintext is a whole number of blocks, so this call writes all of it. The finishing
    // call, which would add a padding block, is left out.
    EVP_EncryptUpdate(context, expected.data(), &size, plaintext.data(), size);
    EVP_CIPHER_CTX_free(context);

    const AesKeySchedule schedule = must(aes_expand_key(key));
    Bytes data = plaintext;
    // The data is changed in place and the chaining block starts afresh for each direction. The
    // second call gives the right result only if the first left its last ciphertext block in the
    // chain.
    const auto in_two_calls = [&](auto transform) {
      AesBlock chain = vector;
      transform(schedule, MutableByteView(data).first(32), chain);
      transform(schedule, MutableByteView(data).subspan(32), chain);
      return data;
    };
    EXPECT_EQ(in_two_calls(aes_encrypt_blocks), expected);
    // Decrypts what the line above left in the data, so the two must stay in this order.
    EXPECT_EQ(in_two_calls(aes_decrypt_blocks), plaintext);
  }
  // Only keys of 16, 24 and 32 bytes exist. The sizes tried include both neighbours of 16 and of
  // 32.
  for (const std::size_t size : {0, 15, 17, 31, 33}) EXPECT_FALSE(aes_expand_key(Bytes(size)));
}

}  // namespace
}  // namespace vexa::codecs

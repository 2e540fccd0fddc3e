/*
 * Tests decryption from two sides. Whole files encrypted by mutool are opened with the user and
 * the owner password, both intact and with a damaged keyword. For finer cases the tests encrypt
 * with OpenSSL themselves, under the shared file_key, and call the handler setup and the stream,
 * string and byte decryption directly. The last tests cover which encodings of a password are
 * tried and how it is normalised.
 */
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "base/number_text.h"
#include "base/text.h"
#include "fixtures.h"
#include "pdf/reader/security/decryption.h"
#include "pdf/reader/security/password_preparation.h"
#include "pdf/reader/security/security_handler.h"
#include "support/host.h"

namespace vexa::pdf {
namespace {

const std::string content = repeat("0 0 9 9 re f ", 6000);

Bytes encrypt_with_mutool(std::string_view method, std::string_view user_password) {
  const test::ScratchDirectory scratch;
  // Keys for the methods before aes-256 are derived from the first /ID string among other things,
  // so the file is given one.
  const Bytes plain = PdfBuilder::one_page(content, "/Note [(secret)]").trailer("/ID [(one) (two)]").bytes();
  test::run_program(fmt::format("mutool clean -z -E {} -O owner -U '{}' {} {}", method, user_password,
                                scratch.add("plain.pdf", plain), scratch.path("locked.pdf")));
  return test::read_file(scratch.path("locked.pdf"));
}

void expect_readable(const Bytes& file, const std::string& password) {
  TestDocument document(file, {}, {password});
  EXPECT_TRUE(document.is_encrypted());
  EXPECT_EQ(must(document.fetch_object({3})).get("Note"),
            PdfObject(Array{PdfString{to_bytes("secret"), true}}));
  EXPECT_EQ(text_of(must(document.load_stream_data(ObjectId{4}))), content);
}

TEST(Security, OpensWhatAnIndependentWriterEncrypted) {
  for (const char* method : {"rc4-40", "rc4-128", "aes-128", "aes-256"}) {
    SCOPED_TRACE(method);
    const Bytes file = encrypt_with_mutool(method, "usér");
    // The new keyword has the same length, so all offsets still hold, but the reader can no longer
    // find the cross-reference data through it.
    const Bytes damaged = to_bytes(replace_all(as_text(file), "startxref", "stArtxref"));
    for (const Bytes& bytes : {file, damaged}) {
      expect_readable(bytes, "usér");
      expect_readable(bytes, "owner");
      EXPECT_EQ(error_of(parse_document(bytes, {}, {"wrong"})), "Invalid PDF password");
      EXPECT_EQ(error_of(parse_document(bytes)), "Invalid PDF password");
      EXPECT_EQ(error_of(parse_document(bytes, {}, {.refuse_encrypted = true})), encrypted_pdf_refused);
    }
    expect_readable(encrypt_with_mutool(method, ""), "");
  }
}

Bytes sha256(std::string_view text) {
  Bytes digest(SHA256_DIGEST_LENGTH);
  SHA256(as_bytes(text).data(), text.size(), digest.data());
  return digest;
}

// Without padding, and with an initialisation vector of zeros.
Bytes aes256_encrypt(const Bytes& key, ByteView plain) {
  // EVP_EncryptFinal is not called, as it would add a padding block. The input must therefore be
  // whole blocks of 16, or its tail is missing from the result.
  Bytes cipher(plain.size() + 16);
  int length = 0;
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_EncryptInit(context, EVP_aes_256_cbc(), key.data(), Bytes(16).data());
  EVP_EncryptUpdate(context, cipher.data(), &length, plain.data(), static_cast<int>(plain.size()));
  EVP_CIPHER_CTX_free(context);
  cipher.resize(length);
  return cipher;
}

// secret is encrypted with this key while the globals are initialised, so this definition has to
// stay above it.
const Bytes file_key = sha256("file key");

TEST(Security, OpensRevisionFiveByAPreparedPassword) {
  // /U is a 32-byte hash, an eight-byte validation salt and an eight-byte key salt. The hash of
  // fish with the first salt proves the password; with the second it makes the key that wraps
  // file_key in /UE.
  const std::string user = std::string(as_text(sha256("fishvalidate"))) + "validatewrapping";
  const std::string encrypt = fmt::format(
      "/Encrypt << /Filter /Standard /V 5 /R 5 /P 4294967292 /U <{0}> /O <{0}> /UE <{1}> >>",
      hex_encode_lower(as_bytes(user)), hex_encode_lower(aes256_encrypt(sha256("fishwrapping"), file_key)));
  auto document = PdfBuilder().open();
  // The password reads fish once the ligature is split and the soft hyphen dropped. The same value
  // does not match as /O, since the owner hash also covers /U. /P is 2^32 - 4, which is -4 as a
  // signed 32-bit number.
  const SecurityHandler handler =
      must(setup_security_handler(document, parse_value("<< " + encrypt + " >>"), as_bytes("ﬁ\u00ADsh")));
  ASSERT_TRUE(handler.authentication);
  EXPECT_EQ(handler.authentication->file_key, file_key);
  EXPECT_FALSE(handler.authentication->owner_authenticated);
  EXPECT_EQ(handler.permissions, -4);
}

TEST(Security, RefusesWhatItDoesNotKnow) {
  const auto error_with = [](std::string_view changes) {
    // The changes come last, and the later of two equal keys wins, so /V 5 replaces /V 2.
    const std::string encrypt = fmt::format("<< /Filter /Standard /V 2 /R 3 /P -4 /O ({0}) /U ({0}) {1} >>",
                                            repeat("x", 32), changes);
    return error_of(parse_document(PdfBuilder().object(5, encrypt).trailer("/Encrypt 5 0 R").bytes()));
  };
  EXPECT_EQ(error_with(""), "Invalid PDF password");
  EXPECT_EQ(error_with("/V 5 /R 6"), "Invalid PDF password");
  // Of the lengths, 127 is no multiple of 8, 136 exceeds 128 bits and 16 is below 40. The last
  // dictionary refers to itself.
  for (const char* changes :
       {"/Filter /Other", "/V 4", "/R 4", "/Length 127", "/Length 136", "/Length 16", "/P (4)", "/U (short)",
        "/V 5 /R 6 /CF << /F << /CFM /AESV2 >> >>", "/Cycle 5 0 R"}) {
    EXPECT_EQ(error_with(changes), "unsupported PDF encryption") << changes;
  }
}

// Streams and strings are under AES-256, embedded files are in the clear, and so is metadata.
SecurityHandler aes256_handler() {
  return {.authentication = Authentication{file_key},
          .version = 5,
          .encrypt_metadata = false,
          .encrypt_dictionary_ids = {{9, 0}},
          .crypt_filters = {{"Aes", CryptMethod::aes_v3}},
          .string_method = CryptMethod::aes_v3,
          .stream_method = CryptMethod::aes_v3};
}

Bytes with_zero_vector(std::string_view padded) {
  Bytes data(16);
  append(data, aes256_encrypt(file_key, as_bytes(padded)));
  return data;
}

// 13 characters and three padding bytes of value 3 fill one block; with the vector of zeros in
// front that makes 32 bytes.
const Bytes secret = with_zero_vector("thirteen long\3\3\3");

TEST(Decryption, FollowsTheTypeAndTheCryptFilterOfAStream) {
  struct Case {
    const char* dictionary;
    bool decrypted;
    const char* afterwards = dictionary;
  };
  // The dictionary is edited along with the data: /Length 32 becomes 13, and a /Crypt entry goes
  // together with its parameters. Parameters without a /Name mean Identity, whereas /Crypt without
  // parameters falls back to the method for streams. An explicit /Crypt outranks the default for
  // embedded files.
  const Case cases[] = {
      {"<< /Length 32 >>", true, "<< /Length 13 >>"},
      {"<< /Type /XRef >>", false},
      {"<< /Type /Metadata >>", false},
      {"<< /Type /EmbeddedFile >>", false},
      {"<< /Type /EmbeddedFile /Filter [/Crypt] /DecodeParms [<< /Name /Aes >>] >>", true,
       "<< /Type /EmbeddedFile >>"},
      {"<< /Filter [/Crypt /Fl] /DecodeParms [<< /Name /Identity >> null] >>", false,
       "<< /Filter [/Fl] /DecodeParms [null] >>"},
      {"<< /Filter /Crypt /DecodeParms << /Type /CryptFilterDecodeParms >> >>", false, "<< >>"},
      {"<< /Filter /Crypt >>", true, "<< >>"}};
  auto document = PdfBuilder().open();
  for (const Case& c : cases) {
    PdfObject dictionary = parse_value(c.dictionary);
    EXPECT_EQ(text_of(must(decrypt_stream_data(document, aes256_handler(), {5}, dictionary, secret))),
              c.decrypted ? "thirteen long" : as_text(secret))
        << c.dictionary;
    EXPECT_EQ(dictionary, parse_value(c.afterwards));
  }
}

TEST(Decryption, SparesSignaturesAndTheEncryptionDictionary) {
  const auto decrypts = [](ObjectId id, std::string_view entries) {
    PdfObject object = parse_value(fmt::format("<< {} /Contents <{}> >>", entries, hex_encode_lower(secret)));
    PdfBudget budget;
    must(decrypt_fetched_strings(aes256_handler(), id, object, budget));
    return object.get("Contents").as_string()->bytes != secret;
  };
  // A /ByteRange marks a signature only together with a /Filter. Object 9 is the encryption
  // dictionary named by the handler.
  EXPECT_TRUE(decrypts({5}, "/ByteRange []"));
  EXPECT_FALSE(decrypts({9}, ""));
  for (const char* entries : {"/Type /Sig", "/FT /Sig", "/ByteRange [] /Filter /F"})
    EXPECT_FALSE(decrypts({5}, entries));
}

TEST(Decryption, ToleratesMalformedAesData) {
  const auto decrypt = [](Bytes data) {
    PdfBudget budget;
    must(decrypt_bytes(CryptMethod::aes_v3, file_key, data, budget));
    return std::string(as_text(data));
  };
  // Data no longer than the vector decrypts to nothing. Padding that ends in 2 needs two bytes of
  // 2, so 1 2 is kept as text.
  EXPECT_EQ(decrypt(Bytes(15)), "");
  EXPECT_EQ(decrypt(Bytes(16)), "");
  EXPECT_EQ(decrypt(with_zero_vector("fourteen long.\1\2")), "fourteen long.\1\2");
  Bytes ragged = secret;
  // Eight extra bytes make a broken last block. The full block before it is still decrypted, and
  // its 3 3 3 stays, being no longer at the end.
  ragged.resize(40);
  EXPECT_TRUE(decrypt(ragged).starts_with("thirteen long\3\3\3"));
}

TEST(Password, IsTriedInEveryPlausibleEncoding) {
  // The password as given comes first, and equal encodings are listed once. E9 is é in Latin-1 but
  // È in Mac Roman, so both are tried, also as 8E, the Mac Roman é, and C8, the Latin-1 È.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"abc", {"abc"}},
      {"é", {"é", "\xE9", "\x8E"}},
      {"€", {"€", "\xA0", "\x80"}},
      {"þÿ", {"þÿ", "\xFE\xFF"}},
      {"\xFE\xFF\x20\x22", {"\xFE\xFF\x20\x22", "\x80", "\x95", "\xA5"}},
      {"\xE9", {"\xE9", "é", "È", "\x8E", "\xC8"}}};
  for (const auto& [password, expected] : cases) {
    std::vector<std::string> candidates;
    for (const Bytes& bytes : password_encoding_candidates(as_bytes(password)))
      candidates.emplace_back(as_text(bytes));
    EXPECT_EQ(candidates, expected);
  }
}

TEST(Password, IsNormalised) {
  // The result is cut at 127 bytes even inside a character: after 126 letters only C3 of the two
  // bytes of é fits.
  const std::pair<std::string, std::string> cases[] = {{"\uFB01\u00A0\u00AD\u200B\u2168", "fi  IX"},
                                                       {"A\u030A", "\u00C5"},
                                                       {"a\u0302\u0323", "\u1EAD"},
                                                       {"a\u0305\u0301", "a\u0305\u0301"},
                                                       {"\u0958", "\u0915\u093C"},
                                                       {"\u1100\u1161\u11A8", "\uAC01"},
                                                       {repeat("a", 126) + "é", repeat("a", 126) + "\xC3"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(as_text(normalize_password(text)), expected);
}

}  // namespace
}  // namespace vexa::pdf

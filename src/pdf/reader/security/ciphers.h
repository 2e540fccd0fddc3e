// The ciphers of encrypted documents (ISO 32000-2, 7.6.3).
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/reader/object.h"
#include "pdf/reader/pdf_budget.h"

namespace vexa::pdf {

enum class CryptMethod { none, rc4, aes_v2, aes_v3 };

// Algorithm 1, steps a to d.
Bytes derive_object_key(ByteView file_key, ObjectId id, CryptMethod method);

// Encrypts or decrypts in place, under a key of 1 to 256 bytes whose every byte is first XORed with `mask`.
void rc4_apply(ByteView key, std::uint8_t mask, MutableByteView data);

// Decrypts in place. Malformed AES data is no failure: what is too short becomes empty, a partial last block
// is filled with zeros, and bad padding stays.
Status decrypt_bytes(CryptMethod method, ByteView key, Bytes& data, PdfBudget& budget);

}  // namespace vexa::pdf

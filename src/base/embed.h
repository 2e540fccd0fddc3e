#pragma once

#include "base/bytes.h"

// Puts the file at `path` (see vexa_embed in cmake/Folders.cmake) into the module's read-only data and
// defines `ByteView name()` for it. Use it at namespace scope, with a name that is unique in the module.
#define VEXA_EMBED(name, path)                                                       \
  asm(".pushsection .rodata.vexa_" #name                                             \
      ",\"a\"\n"                                                                     \
      ".balign 16\n"                                                                 \
      "vexa_" #name                                                                  \
      "_begin:\n"                                                                    \
      ".incbin \"" path                                                              \
      "\"\n"                                                                         \
      "vexa_" #name                                                                  \
      "_end:\n"                                                                      \
      ".popsection\n");                                                              \
  extern "C" [[gnu::visibility("hidden")]] const std::uint8_t vexa_##name##_begin[]; \
  extern "C" [[gnu::visibility("hidden")]] const std::uint8_t vexa_##name##_end[];   \
  ::vexa::ByteView name() { return {vexa_##name##_begin, vexa_##name##_end}; }

/*
 * Embeds two model files through VEXA_EMBED and defines their accessors.
 */
#include "ocr/request/builtin_models.h"

#include "base/embed.h"

namespace vexa::ocr {

VEXA_EMBED(builtin_english_model, VEXA_ENGLISH_MODEL)
VEXA_EMBED(builtin_orientation_model, VEXA_ORIENTATION_MODEL)

}  // namespace vexa::ocr

/*
 * Builds a Little CMS transform from an embedded RGB profile to sRGB and applies it to pixels in
 * place. Every transform has a context of its own, whose allocations are counted against a pool
 * reservation held in the same State. A profile that cannot be used, or that asks for too much
 * memory while the transform is built, makes from_profile fail.
 */
#include "pdf/images/icc_transform.h"

#include <lcms2_plugin.h>

#include <cstdlib>

#include "base/arithmetic.h"
#include "pdf/images/pixel.h"

namespace vexa::pdf {
namespace {

// A profile of a few bytes can declare tables of hundreds of megabytes. This bounds the sum of all requests.
constexpr std::uint64_t max_allocated_bytes = 32 << 20;

// The count goes up and never down: freed blocks stay counted, and a reallocation adds its full
// new size. A block of 1 MB grown to 2 MB counts as 3 MB.
bool may_allocate(cmsContext context, cmsUInt32Number size) {
  auto* allocated = static_cast<PoolReservation*>(cmsGetContextUserData(context));
  return allocated == nullptr ||
         (allocated->bytes() + size <= max_allocated_bytes && allocated->grow_by(size));
}

cmsPluginMemHandler bounded_allocator() {
  cmsPluginMemHandler handler{};
  // The optional handlers stay null; Little CMS then uses defaults built on the three set below.
  handler.base = {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginMemHandlerSig, nullptr};
  handler.MallocPtr = [](cmsContext context, cmsUInt32Number size) {
    return may_allocate(context, size) ? std::malloc(size) : nullptr;
  };
  handler.ReallocPtr = [](cmsContext context, void* block, cmsUInt32Number size) {
    // On refusal the old block is left untouched and still belongs to the library.
    return may_allocate(context, size) ? std::realloc(block, size) : nullptr;
  };
  handler.FreePtr = [](cmsContext, void* block) { std::free(block); };
  return handler;
}

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

}  // namespace

// Members are destroyed from the last to the first, and the order matters: the transform is freed
// through the context, and the context points to `allocated`.
struct IccTransform::State {
  PoolReservation allocated;
  std::unique_ptr<std::remove_pointer_t<cmsContext>, decltype(&cmsDeleteContext)> context{nullptr,
                                                                                          cmsDeleteContext};
  std::unique_ptr<void, decltype(&cmsDeleteTransform)> transform{nullptr, cmsDeleteTransform};
};

Result<IccTransform> IccTransform::from_profile(ByteView profile, const PoolRef& pool) {
  constexpr std::string_view unusable = "unusable ICC profile";
  auto state = std::make_shared<State>();
  state->allocated = PoolReservation(pool);
  cmsPluginMemHandler allocator = bounded_allocator();
  // The context keeps this address, so the State lives on the heap and must not be copied or
  // moved.
  state->context.reset(cmsCreateContext(&allocator, &state->allocated));
  cmsContext context = TRY(required(state->context.get(), unusable));

  const auto size = saturating_cast<cmsUInt32Number>(profile.size());
  const Profile source(cmsOpenProfileFromMemTHR(context, profile.data(), size), cmsCloseProfile);
  const Profile srgb(cmsCreate_sRGBProfileTHR(context), cmsCloseProfile);
  // Other colour spaces would not match the RGBA layout that the transform reads.
  if (!source || !srgb || cmsGetColorSpace(source.get()) != cmsSigRgbData) return fail(unusable);

  // ISO 32000-1, 8.6.5.8 makes this intent the default.
  state->transform.reset(cmsCreateTransformTHR(context, source.get(), TYPE_RGBA_8, srgb.get(), TYPE_RGBA_8,
                                               INTENT_RELATIVE_COLORIMETRIC, 0));
  if (!state->transform) return fail(unusable);
  return IccTransform(state);
}

// Works in place because input and output have the same layout. Little CMS does not write the
// extra channel without a flag for it, so alpha keeps its value.
void IccTransform::apply(MutableByteView pixels) const {
  cmsDoTransform(state_->transform.get(), pixels.data(), pixels.data(),
                 saturating_cast<cmsUInt32Number>(pixels.size() / bytes_per_pixel));
}

}  // namespace vexa::pdf

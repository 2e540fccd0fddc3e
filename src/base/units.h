#pragma once

namespace vexa {

inline constexpr double points_per_inch = 72;

}  // namespace vexa

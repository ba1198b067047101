#pragma once

// The names of the target, damage and priority-target types, by type: units, towers and heroes read the same ones.
namespace units {

inline constexpr const char* kTargetTypeNames[] = {"ground", "air", "all"};
inline constexpr const char* kDamageTypeNames[] = {"unit", "splash"};
inline constexpr const char* kPriorityTargetTypeNames[] = {"closest", "favorite"};

}  // namespace units

#pragma once

#include <type_traits>

// Bit flags kept in an integer of a chosen width; TFlags holds them, TMask is the type masks are passed in.
template <typename TFlags, typename TMask = TFlags>
class FlagSet {
    static_assert(std::is_integral_v<TFlags> && std::is_integral_v<TMask>, "flags live in integers");

public:
    // Sets (on) or clears the bits of mask.
    void setFlag(TMask mask, bool on = true) {
        if (on)
            mFlags = static_cast<TFlags>(mFlags | static_cast<TFlags>(mask));
        else
            mFlags = static_cast<TFlags>(mFlags & ~static_cast<TFlags>(mask));
    }
    // True when any bit of mask is set.
    bool hasFlag(TMask mask) const { return (mFlags & static_cast<TFlags>(mask)) != 0; }
    void clearFlags() { mFlags = 0; }
    TFlags getFlags() const { return mFlags; }

protected:
    TFlags mFlags = 0;
};

#include "ZEVEngine/native/lua/sandbox/luaZevSort.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>

#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

namespace {

// Comparisons counted locally before they are charged to the call's limits.
constexpr int64_t kUnitsPerCharge = 1024;

// The library's quicksort over the table at 1 with the order at 2 (nil: the < operator); each comparison is charged,
// a comparison of two texts by the bytes it may compare.
class Sorter {
public:
    explicit Sorter(lua_State* L) : L(L), mByOperator(lua_isnil(L, 2)) {}
    Sorter(const Sorter&) = delete;
    Sorter& operator=(const Sorter&) = delete;

    void sort(int low, int high) {
        while (low < high) {
            lua_rawgeti(L, 1, low);
            lua_rawgeti(L, 1, high);
            if (less(-1, -2))
                set2(low, high);
            else
                lua_pop(L, 2);
            if (high - low == 1) break;
            int i = (low + high) / 2;
            lua_rawgeti(L, 1, i);
            lua_rawgeti(L, 1, low);
            if (less(-2, -1)) {
                set2(i, low);
            } else {
                lua_pop(L, 1);
                lua_rawgeti(L, 1, high);
                if (less(-1, -2))
                    set2(i, high);
                else
                    lua_pop(L, 2);
            }
            if (high - low == 2) break;
            // The pivot goes to high - 1; low and high already hold no more and no less than it.
            lua_rawgeti(L, 1, i);
            lua_pushvalue(L, -1);
            lua_rawgeti(L, 1, high - 1);
            set2(i, high - 1);
            i = low;
            int j = high - 1;
            for (;;) {
                while (lua_rawgeti(L, 1, ++i), less(-1, -2)) {
                    if (i > high) luaL_error(L, "invalid order function for sorting");
                    lua_pop(L, 1);
                }
                while (lua_rawgeti(L, 1, --j), less(-3, -1)) {
                    if (j < low) luaL_error(L, "invalid order function for sorting");
                    lua_pop(L, 1);
                }
                if (j < i) {
                    lua_pop(L, 3);
                    break;
                }
                set2(i, j);
            }
            lua_rawgeti(L, 1, high - 1);
            lua_rawgeti(L, 1, i);
            set2(high - 1, i);
            // The smaller part recursively, the larger one in this loop: the recursion stays logarithmic.
            if (i - low < high - i) {
                j = low;
                i = i - 1;
                low = i + 2;
            } else {
                j = i + 1;
                i = high;
                high = j - 2;
            }
            sort(j, i);
        }
    }

    void settle() {
        luaLimits::chargeWork(L, mUnits);
        mUnits = 0;
    }

private:
    void set2(int i, int j) {
        lua_rawseti(L, 1, i);
        lua_rawseti(L, 1, j);
    }

    bool less(int a, int b) {
        charge(a, b);
        if (mByOperator) return lua_lessthan(L, a, b);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, a - 1);
        lua_pushvalue(L, b - 2);
        lua_call(L, 2, 1);
        const bool result = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return result;
    }

    // Texts are charged the bytes the operator may compare. When the first pair compared is not two texts, no two
    // texts are compared before the sort's error: the first partition compares every element with a pivot that is
    // no text.
    void charge(int a, int b) {
        mUnits += 1;
        const auto texts = [&] { return lua_type(L, a) == LUA_TSTRING && lua_type(L, b) == LUA_TSTRING; };
        if (mByOperator && mTexts < 0) mTexts = texts();
        if (mTexts > 0 && texts())
            mUnits += static_cast<int64_t>(std::min(lua_objlen(L, a), lua_objlen(L, b))) / luaLimits::kCopiedBytesPerUnit;
        if (mUnits >= kUnitsPerCharge) settle();
    }

    lua_State* L;
    bool mByOperator;
    int mTexts = -1;  // whether the operator's first pair were texts; -1 before the first comparison
    int64_t mUnits = 0;
};

}  // namespace

int luaSort::sort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int count = static_cast<int>(lua_objlen(L, 1));
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    Sorter sorter(L);
    sorter.sort(1, count);
    sorter.settle();
    return 0;
}

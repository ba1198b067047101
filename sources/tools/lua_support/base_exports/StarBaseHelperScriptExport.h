#pragma once

#include <tuple>
#include <type_traits>

#include "ZEVEngine/native/lua/luaZevExport.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/profile/profile.h"

// The class-level face of the loaded star base (no object of it is ever pushed).
struct StarBaseHelper {};

ZEV_LUA_CLASS(StarBaseHelper, "StarBaseHelper");

namespace star_base_helper_export {

// Registers StarBaseHelper: every row asks for the loaded base at its call.
void exportClass();

namespace detail {

// A row over the loaded base: Fn is a member of the base, or of the part of it that Part (a member of the
// base answering a reference) gives, or a free function whose first parameter is the base. Without a
// loaded base the row answers the zero value of its result (nil, false or 0) and does nothing.
template <auto Fn, auto Part, class Sig = luaZevDetail::MethodSignature<decltype(Fn)>,
          class Args = typename Sig::Args>
struct OnBase;
template <auto Fn, auto Part, class Sig, class... A>
struct OnBase<Fn, Part, Sig, std::tuple<A...>> {
    using R = typename Sig::Result;
    static R call(A... args) {
        gameAPI::StarBase* base = gameAPI::profile::getStarBase();
        if (!base) return R();
        auto* object = [base] {
            if constexpr (std::is_same_v<decltype(Part), std::nullptr_t>)
                return base;
            else
                return &(base->*Part)();
        }();
        if constexpr (std::is_member_function_pointer_v<decltype(Fn)>)
            return (object->*Fn)(args...);
        else
            return Fn(object, args...);
    }
};

}  // namespace detail

// The script row of such an operation; Options as luaStaticMethod takes them (LuaArgs where the script passes an
// enumeration to a model call taking a plain number).
template <auto Fn, auto Part = nullptr, class... Options>
constexpr lua_CFunction helperRow = luaStaticMethod<StarBaseHelper, &detail::OnBase<Fn, Part>::call, Options...>;

}  // namespace star_base_helper_export

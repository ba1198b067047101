#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ZEVEngine/native/core/plist.h"

struct lua_State;

// Native memory made for the scripts: every object or text an export creates, stores or copies for a script (a
// sprite, an element, a sound, a property-list tree, a stored text) is charged to the script state's memory account,
// the total the state's capped allocator counts (luaZevLimits.h), so the script heap and what the scripts made in
// C++ together stay under the script memory limit. A charge that would pass the limit is refused with a logged
// warning naming the export, and the export gives its failure result. A charge is given back when its holder ends
// or is destroyed; one that outlives its state touches nothing of the closed state.
namespace luaScriptMemory {

class Account;

// The page whose script the engine is calling (a page or popup, named by its script file, so that a page opened
// again is the same page), or kNoPage outside every page's call (the state's start-up, the game's events).
using Page = uint32_t;
constexpr Page kNoPage = 0;
// Held around the engine's calls into a page's script: what the scripts make meanwhile is that page's. Scopes nest;
// the innermost page is the one the call is for.
class PageScope {
public:
    explicit PageScope(const char* scriptPath);
    ~PageScope();
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

private:
    Page mOuter;
};
Page currentPage();

// The scripts' share of one of the engine's fixed pools (property-list elements, UI elements, sprites, game sprites,
// templates, sounds, scene objects): how many of the pool's objects the scripts may hold at once, so that the
// engine's own always find room. All pages run their scripts in the one state, so no page holds more than a part of
// the share (half): one page that fills its part leaves room for every other page, the engine's popups among them.
// Calls outside every page draw from the whole share.
// A place is asked for before the object is made and held until the object goes; past the share or the page's part
// the export gives its failure result, with one logged line for a run of refusals.
class PoolShare {
public:
    static constexpr uint32_t kPartsPerShare = 2;
    // Pages holding places at once; a page past them is refused as at its part.
    static constexpr uint32_t kMaxPages = 32;

    constexpr PoolShare(const char* objects, uint32_t places) : mObjects(objects), mPlaces(places) {}
    PoolShare(const PoolShare&) = delete;
    PoolShare& operator=(const PoolShare&) = delete;

    // True when one more object fits, for the current page; false is logged as a refusal of `what`.
    bool admit(const char* what);
    void take(Page page = kNoPage);
    void give(Page page = kNoPage);
    uint32_t getHeld() const { return mHeld; }
    uint32_t getPlaces() const { return mPlaces; }
    // The most places one page holds.
    uint32_t getPagePart() const { return mPlaces / kPartsPerShare; }
    uint32_t getHeldBy(Page page) const;

private:
    struct PagePlaces {
        Page page = kNoPage;
        uint32_t held = 0;
    };
    bool refuse(const char* what, const char* format, uint32_t places);
    PagePlaces* placesOf(Page page);

    const char* mObjects;  // what the pool holds, for the log
    uint32_t mPlaces;
    uint32_t mHeld = 0;
    PagePlaces mPages[kMaxPages] = {};
    bool mRefusing = false;
};

// Bytes held on a state's account by one object, given back by its destructor. A copy of its holder is another
// object: it holds nothing.
class Charge {
public:
    Charge() = default;
    Charge(const Charge&) {}
    Charge& operator=(const Charge&) { return *this; }
    ~Charge() {
        giveBack();
        if (mShare) mShare->give(mPage);
    }

    // Holds the object's place in the share, on the current page's part, until the object goes.
    void holdPlace(PoolShare& share) {
        if (mShare) return;
        mShare = &share;
        mPage = currentPage();
        share.take(mPage);
    }

    // Holds exactly `bytes` on the account of L from now on: more is taken (refused, logged as a refusal of `what`,
    // when it would pass the limit; the charge then stays as it was), less is given back. False when refused.
    bool hold(lua_State* L, size_t bytes, const char* what);
    void giveBack();
    size_t getBytes() const { return mBytes; }
    // True when the bytes are held on the account of L (false once its state closed).
    bool isHeldBy(lua_State* L) const;

private:
    Account* mAccount = nullptr;
    size_t mBytes = 0;
    PoolShare* mShare = nullptr;
    Page mPage = kNoPage;
};

// The object an export made for the running script, its scriptMemory() charged `bytes` on the script state's
// account; when that is refused, the object is ended with end(object) and null is given: the export's failure
// result. A charge is taken only with room left on the account for the handle the script gets, so that the handle's
// push cannot fail once the object is made (which would leave the object without an owner).
constexpr size_t kHandleRoom = 256;
bool holdForScript(Charge& charge, size_t bytes, const char* what);
template <class T, class End>
T* chargeMade(T* object, size_t bytes, const char* what, End end) {
    if (!object || holdForScript(object->scriptMemory(), bytes, what)) return object;
    end(object);
    return nullptr;
}

// The object make() gives for the running script from the scripts' share of its pool: refused (null) before it is
// made once the share is full, else charged as chargeMade does (`bytes` of the made object, its size by default),
// holding its place in the share.
template <class Make, class End, class Bytes = std::nullptr_t>
auto makeForScript(PoolShare& share, const char* what, Make make, End end, Bytes bytes = nullptr) {
    using T = std::remove_pointer_t<decltype(make())>;
    if (!share.admit(what)) return static_cast<T*>(nullptr);
    T* object = make();
    size_t size = sizeof(T);
    if constexpr (!std::is_null_pointer_v<Bytes>) size = object ? bytes(object) : 0;
    object = chargeMade(object, size, what, end);
    if (object) object->scriptMemory().holdPlace(share);
    return object;
}

// True when `bytes` more would fit on the account of L now (what a change is about to take): asked before a change
// that takes its memory piece by piece, so the change never runs short halfway. False is logged as a refusal of
// `what`. False without a state (L null).
bool admit(lua_State* L, uint64_t bytes, const char* what);
// Bytes charged for native memory on the account of L now (0 for a state without an account).
size_t chargedBytes(lua_State* L);
// Called by the state's closing, once its heap is gone: its account takes and is told nothing more.
void stateClosed(lua_State* L);

// Property-list trees the scripts make or load: names and storage are charged to the state's account, the element
// objects as well, and the elements come from the scripts' share of the element pool, so the engine's own documents
// always find elements left. A tree's elements go in any page's calls: they are counted for the share only.
constexpr uint32_t kElementShare = plist::kElementPoolCapacity / 4;
PoolShare& elementShare();
// The allocator of the scripts' trees in the state L (made on first use; it lives while an element of it does); null
// without a state.
plist::Allocator* treeAllocatorOf(lua_State* L);
// Elements of the scripts' trees alive now.
uint32_t treeElementsHeld();

}  // namespace luaScriptMemory

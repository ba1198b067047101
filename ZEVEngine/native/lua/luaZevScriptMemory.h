#pragma once

#include <cstddef>
#include <cstdint>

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

// Bytes held on a state's account by one object, given back by its destructor. A copy of its holder is another
// object: it holds nothing.
class Charge {
public:
    Charge() = default;
    Charge(const Charge&) {}
    Charge& operator=(const Charge&) { return *this; }
    ~Charge() { giveBack(); }

    // Holds exactly `bytes` on the account of L from now on: more is taken (refused, logged as a refusal of `what`,
    // when it would pass the limit; the charge then stays as it was), less is given back. False when refused.
    bool hold(lua_State* L, size_t bytes, const char* what);
    void giveBack();
    size_t getBytes() const { return mBytes; }

private:
    Account* mAccount = nullptr;
    size_t mBytes = 0;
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

// True when `bytes` more would fit on the account of L now (what a change is about to take): asked before a change
// that takes its memory piece by piece, so the change never runs short halfway. False is logged as a refusal of
// `what`.
bool admit(lua_State* L, uint64_t bytes, const char* what);
// Bytes charged for native memory on the account of L now (0 for a state without an account).
size_t chargedBytes(lua_State* L);
// Called by the state's closing, once its heap is gone: its account takes and is told nothing more.
void stateClosed(lua_State* L);

// Property-list trees the scripts make or load: names and storage are charged to the state's account, the element
// objects as well, and the elements come from the scripts' share of the element pool, so the engine's own documents
// always find elements left.
constexpr uint32_t kElementShare = plist::kElementPoolCapacity / 4;
// The allocator of the scripts' trees in the state L (made on first use; it lives while an element of it does).
plist::Allocator* treeAllocatorOf(lua_State* L);
// Elements of the scripts' trees alive now.
uint32_t treeElementsHeld();

}  // namespace luaScriptMemory

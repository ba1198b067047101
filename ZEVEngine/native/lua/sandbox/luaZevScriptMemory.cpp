#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/sandbox/luaZevLimits.h"

namespace luaScriptMemory {

// A state's account as its charges see it. Held by the list of open accounts while its state is open, and by every
// charge and tree allocator on it; the last holder frees it. Once its state closed it takes nothing and forwards
// nothing.
class Account {
public:
    explicit Account(lua_State* L) : mState(L) {}

    lua_State* getState() const { return mState; }
    size_t getCharged() const { return mCharged; }
    void hold() { ++mHolders; }
    void release() {
        if (--mHolders == 0) delete this;
    }

    bool fits(size_t bytes) const { return mState && luaLimits::fitsNative(mState, bytes); }

    // Takes the bytes; a refusal is logged as one of `what`, once for a run of refusals.
    bool take(size_t bytes, const char* what) {
        if (mState && luaLimits::chargeNative(mState, bytes)) {
            mCharged += bytes;
            mRefusing = false;
            return true;
        }
        warnRefused(bytes, what);
        return false;
    }

    void give(size_t bytes) {
        if (!mState) return;
        luaLimits::refundNative(mState, bytes);
        mCharged -= bytes;
    }

    void warnRefused(uint64_t bytes, const char* what) {
        if (mRefusing) return;
        mRefusing = true;
        ZEV_LOG_WARNING("%s refused: %llu bytes more would pass the script memory limit\n", what,
                        static_cast<unsigned long long>(bytes));
    }

    void close() { mState = nullptr; }

private:
    lua_State* mState;
    uint32_t mHolders = 1;  // the list of open accounts
    size_t mCharged = 0;
    bool mRefusing = false;
};

namespace {

// The accounts of the open states (one, and a closing one for a while).
std::vector<Account*>& openAccounts() {
    static std::vector<Account*> accounts;
    return accounts;
}

Account* findAccount(lua_State* L) {
    for (Account* account : openAccounts())
        if (account->getState() == L) return account;
    return nullptr;
}

// Null without a state: the remains of a call whose state was closed from inside it (luaZev::getLuaState() then
// answers null) make nothing for the scripts.
Account* accountOf(lua_State* L) {
    if (!L) return nullptr;
    if (Account* account = findAccount(L)) return account;
    openAccounts().push_back(new Account(L));
    return openAccounts().back();
}

// Each block carries its size ahead of it, so that what it gives back is what it took.
constexpr size_t kHeader = 8;

class TreeMemory final : public plist::Allocator {
public:
    explicit TreeMemory(Account* account) : plist::Allocator(0), mAccount(account) { mAccount->hold(); }
    ~TreeMemory() override { mAccount->release(); }

    void* allocateMemory(uint32_t size) override {
        if (!size) return nullptr;
        const uint64_t total = kHeader + size;
        if (!mAccount->take(total, "Script property list")) return nullptr;
        auto* block = static_cast<uint8_t*>(std::malloc(total));
        if (!block) {
            mAccount->give(total);
            return nullptr;
        }
        std::memcpy(block, &total, sizeof(total));
        return block + kHeader;
    }

    void freeMemory(void* ptr) override {
        if (!ptr) return;
        uint8_t* block = static_cast<uint8_t*>(ptr) - kHeader;
        uint64_t total = 0;
        std::memcpy(&total, block, sizeof(total));
        std::free(block);
        mAccount->give(total);
    }

    bool admitElement() override {
        if (!elementShare().admit("Script property list element")) return false;
        if (!mAccount->take(sizeof(plist::Element), "Script property list element")) return false;
        ++mElements;
        elementShare().take();
        return true;
    }

    void elementReleased() override {
        --mElements;
        elementShare().give();
        mAccount->give(sizeof(plist::Element));
    }

    const Account* getAccount() const { return mAccount; }
    uint32_t getElements() const { return mElements; }

private:
    Account* mAccount;
    uint32_t mElements = 0;
};

// The allocator of the current state's trees.
TreeMemory* gTrees = nullptr;

void dropTreeAllocator() {
    if (!gTrees) return;
    gTrees->release();
    gTrees = nullptr;
}

}  // namespace

namespace {

Page gCurrentPage = kNoPage;

// A page's name from its script file (FNV-1a); two files of one name share a part, which only holds them tighter.
Page pageOf(const char* scriptPath) {
    uint32_t hash = 2166136261u;
    for (const char* c = scriptPath ? scriptPath : ""; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return hash == kNoPage ? 1 : hash;
}

}  // namespace

PageScope::PageScope(const char* scriptPath) : mOuter(gCurrentPage) { gCurrentPage = pageOf(scriptPath); }

PageScope::~PageScope() { gCurrentPage = mOuter; }

Page currentPage() { return gCurrentPage; }

bool PoolShare::refuse(const char* what, const char* format, uint32_t places) {
    if (!mRefusing) ZEV_LOG_ERROR(format, what, places, mObjects);
    mRefusing = true;
    return false;
}

PoolShare::PagePlaces* PoolShare::placesOf(Page page) {
    for (PagePlaces& places : mPages)
        if (places.page == page) return &places;
    return nullptr;
}

uint32_t PoolShare::getHeldBy(Page page) const {
    for (const PagePlaces& places : mPages)
        if (places.held > 0 && places.page == page) return places.held;
    return 0;
}

bool PoolShare::admit(const char* what) {
    if (mHeld >= mPlaces)
        return refuse(what, "%s refused: the scripts hold their share of %u %s; no more are made\n", mPlaces);
    const Page page = currentPage();
    if (page != kNoPage && getHeldBy(page) >= getPagePart())
        return refuse(what, "%s refused: the page's script holds its part of %u %s; no more are made\n",
                      getPagePart());
    if (page != kNoPage && !placesOf(page) && !placesOf(kNoPage))
        return refuse(what, "%s refused: %u pages hold %s; no more are made\n", kMaxPages);
    mRefusing = false;
    return true;
}

void PoolShare::take(Page page) {
    ++mHeld;
    if (page == kNoPage) return;
    PagePlaces* places = placesOf(page);
    if (!places) places = placesOf(kNoPage);
    if (!places) return;
    places->page = page;
    ++places->held;
}

void PoolShare::give(Page page) {
    --mHeld;
    if (page == kNoPage) return;
    PagePlaces* places = placesOf(page);
    if (!places || places->held == 0) return;
    if (--places->held == 0) places->page = kNoPage;
}

PoolShare& elementShare() {
    static PoolShare share("property-list elements", kElementShare);
    return share;
}

bool Charge::hold(lua_State* L, size_t bytes, const char* what) {
    if (mAccount && mAccount->getState() != L) giveBack();
    if (bytes <= mBytes) {
        if (bytes == 0) {
            giveBack();
        } else {
            mAccount->give(mBytes - bytes);
            mBytes = bytes;
        }
        return true;
    }
    if (!L) return false;
    Account* account = mAccount ? mAccount : accountOf(L);
    if (!account->take(bytes - mBytes, what)) return false;
    if (!mAccount) {
        mAccount = account;
        mAccount->hold();
    }
    mBytes = bytes;
    return true;
}

void Charge::giveBack() {
    if (!mAccount) return;
    mAccount->give(mBytes);
    mAccount->release();
    mAccount = nullptr;
    mBytes = 0;
}

bool Charge::isHeldBy(lua_State* L) const { return L && mAccount && mAccount->getState() == L; }

bool holdForScript(Charge& charge, size_t bytes, const char* what) {
    lua_State* L = luaZev::getLuaState();
    const size_t more = bytes > charge.getBytes() ? bytes - charge.getBytes() : 0;
    if (more > 0 && L && !admit(L, uint64_t{more} + kHandleRoom, what)) return false;
    return charge.hold(L, bytes, what);
}

bool admit(lua_State* L, uint64_t bytes, const char* what) {
    Account* account = accountOf(L);
    if (!account) {
        ZEV_LOG_WARNING("%s refused: no script state stands\n", what);
        return false;
    }
    if (bytes <= SIZE_MAX && account->fits(static_cast<size_t>(bytes))) return true;
    account->warnRefused(bytes, what);
    return false;
}

size_t chargedBytes(lua_State* L) {
    const Account* account = findAccount(L);
    return account ? account->getCharged() : 0;
}

void stateClosed(lua_State* L) {
    Account* account = findAccount(L);
    if (!account) return;
    if (gTrees && gTrees->getAccount() == account) dropTreeAllocator();
    auto& accounts = openAccounts();
    accounts.erase(std::find(accounts.begin(), accounts.end(), account));
    account->close();
    account->release();
}

plist::Allocator* treeAllocatorOf(lua_State* L) {
    Account* account = accountOf(L);
    if (!account) return nullptr;
    if (gTrees && gTrees->getAccount() != account) dropTreeAllocator();
    if (!gTrees) gTrees = new TreeMemory(account);
    return gTrees;
}

uint32_t treeElementsHeld() { return gTrees ? gTrees->getElements() : 0; }

}  // namespace luaScriptMemory

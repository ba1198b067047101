#include "fuzz/chaos/chaos_invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "ZEVEngine/native/core/lifetime/graveyard.h"
#include "fuzz/chaos/chaos_client.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/buildings/Building.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/logic/garbage/Garbage.h"
#include "sources/gameAPI/logic/payments/payments_observer.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/logic/resources/resources.h"
#include "sources/gameAPI/profile/profile.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace chaos {

namespace {

// The base the UIDs below belong to, its objects' UIDs at the last check, the UIDs that left it, and how many
// entries of the action batch were read.
const gameAPI::StarBase* gBase = nullptr;
std::vector<int32_t> gPresent;
std::set<int32_t> gLeft;
int gBatchRead = 0;
// Script errors counted up to the last check.
uint32_t gScriptErrors = 0;
// The first operation since the last check that closed with a payment neither completed nor refunded, and the
// first amount it kept.
std::string gUnbalanced;
int64_t gUnbalancedKept = 0;

void onUnbalanced(const char* operation, const int64_t (&kept)[payments::numCurrencies]) {
    if (!gUnbalanced.empty()) return;
    gUnbalanced = operation ? operation : "?";
    for (const int64_t amount : kept)
        if (amount != 0 && gUnbalancedKept == 0) gUnbalancedKept = amount;
}

// The first change the base's economy made outside any payments entry since the last check.
std::string gOutside;
int64_t gOutsideAmount = 0;

void onOutside(payments::Currency currency, int64_t amount) {
    if (!gOutside.empty()) return;
    gOutside = payments::currencyName(currency);
    gOutsideAmount = amount;
}

[[noreturn]] void finding(const char* step, const char* what, long value) {
    std::fprintf(stderr, "==finding== after %s: %s (%ld)\n", step, what, value);
    std::abort();
}

void checkBuildings(const char* step, const gameAPI::StarBase& base) {
    for (int32_t type = 0; type < gameAPI::Building::numBuildingTypes; ++type) {
        const gameAPI::StarBase::BuildingList* list = base.getBuildingsOfType(type);
        const size_t listed = list ? list->size() : 0;
        if (static_cast<size_t>(base.getBuildingsCount(type)) != listed)
            finding(step, "a building count disagrees with its list", type);
        for (size_t i = 0; i < listed; ++i) {
            const gameAPI::Building* building = (*list)[i];
            if (!building || building->hasEnded()) finding(step, "an ended building is listed", type);
            if (base.getBuildingByUID(building->getUID()) != building)
                finding(step, "a listed building is not found by its UID", building->getUID());
            if (building->getBuildingType() != type) finding(step, "a building is listed under another type", type);
        }
    }
}

void checkObjects(const char* step, gameAPI::StarBase& base) {
    for (int32_t i = 0; i < base.getProcessesCount(); ++i) {
        const gameAPI::Process* process = base.getProcess(i);
        if (!process || process->hasEnded()) finding(step, "an ended process is listed", i);
    }
    for (int32_t i = 0; i < base.getGarbagesCount(); ++i) {
        const gameAPI::Garbage* garbage = base.getGarbage(i);
        if (!garbage || garbage->hasEnded()) finding(step, "an ended garbage is listed", i);
        if (base.getGarbageByUID(garbage->getUID()) != garbage)
            finding(step, "a listed garbage is not found by its UID", garbage->getUID());
    }
    for (int32_t i = 0; i < base.getDecorationsCount(); ++i) {
        const gameAPI::Decoration* decoration = base.getDecoration(i);
        if (!decoration || decoration->hasEnded()) finding(step, "an ended decoration is listed", i);
        if (base.getDecorationByUID(decoration->getUID()) != decoration)
            finding(step, "a listed decoration is not found by its UID", decoration->getUID());
    }
}

void checkPayments(const char* step, const gameAPI::StarBase& base) {
    if (base.getCrystals() < 0) finding(step, "the crystals went below zero", base.getCrystals());
    for (int32_t type = 0; type < gameAPI::resources::numResourceTypes; ++type) {
        const int32_t held = base.getResource(static_cast<gameAPI::resources::ResourceType>(type));
        if (held < 0) finding(step, "a resource went below zero", type);
    }
}

// What left the base since the last check, however it left; one that came back (the same UID) stands again. What
// its end queued came before it left, as an injected action's end (noteLeftBase).
void noteDepartures() {
    const std::vector<int32_t> present = baseObjectUids();
    std::vector<int32_t> left;
    std::set_difference(gPresent.begin(), gPresent.end(), present.begin(), present.end(), std::back_inserter(left));
    gLeft.insert(left.begin(), left.end());
    for (int32_t uid : present) gLeft.erase(uid);
    gPresent = present;
}

// The entries queued since the last check name no UID that left the base before, wherever they were queued.
void checkQueuedActions(const char* step) {
    const gs_protocol::KeyValues& batch = gameAPI::protocol::getBatch();
    if (batch.items_size() < gBatchRead) gBatchRead = 0;  // sent meanwhile: every entry is new
    for (int i = gBatchRead; i < batch.items_size(); ++i) {
        game_logic::user_actions::StarBaseUserAction action;
        if (batch.items(i).key() != "action" || !action.ParseFromString(batch.items(i).value())) continue;
        for (const auto& arg : action.args()) {
            if (arg.name() == "objUID" && gLeft.count(arg.int_value())) {
                std::fprintf(stderr, "==finding== action '%s' queued for an object that left the base\n",
                             action.name().c_str());
                finding(step, "an action names an object that left the base", arg.int_value());
            }
        }
    }
    gBatchRead = batch.items_size();
}

// No script failed: the sample scripts meet an ended object by skipping it.
void checkScriptErrors(const char* step) {
    const uint32_t errors = scriptErrors();
    if (errors == gScriptErrors) return;
    std::fprintf(stderr, "==finding== script error: %s\n", lastScriptError());
    finding(step, "a script error", static_cast<long>(errors - gScriptErrors));
}

// Every operation that paid closed completed, refunded or with its base, and every change went into an entry.
void checkClosedPayments(const char* step) {
    if (!gOutside.empty()) {
        std::fprintf(stderr, "==finding== a %s change outside the payments journal\n", gOutside.c_str());
        finding(step, "a paying line outside the payments journal", static_cast<long>(gOutsideAmount));
    }
    if (gUnbalanced.empty()) return;
    std::fprintf(stderr, "==finding== operation '%s' kept a payment\n", gUnbalanced.c_str());
    finding(step, "a payment without its completion or refund", static_cast<long>(gUnbalancedKept));
}

}  // namespace

void resetInvariants() {
    // A refund the storages' room held short follows the storage rule: its error line is all.
    payments_observer::install({&onUnbalanced, nullptr, &onOutside});
    gUnbalanced.clear();
    gUnbalancedKept = 0;
    gOutside.clear();
    gOutsideAmount = 0;
    gBase = nullptr;
    gPresent.clear();
    gLeft.clear();
    gBatchRead = gameAPI::protocol::getBatch().items_size();
    gScriptErrors = scriptErrors();
}

std::vector<int32_t> baseObjectUids() {
    std::vector<int32_t> uids;
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (!base) return uids;
    for (int32_t type = 0; type < gameAPI::Building::numBuildingTypes; ++type) {
        if (const gameAPI::StarBase::BuildingList* list = base->getBuildingsOfType(type))
            for (const gameAPI::Building* building : *list) uids.push_back(building->getUID());
    }
    for (int32_t i = 0; i < base->getGarbagesCount(); ++i) uids.push_back(base->getGarbage(i)->getUID());
    for (int32_t i = 0; i < base->getDecorationsCount(); ++i) uids.push_back(base->getDecoration(i)->getUID());
    std::sort(uids.begin(), uids.end());
    return uids;
}

void noteLeftBase(int32_t uid) {
    const gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base != gBase) {
        gBase = base;
        gLeft.clear();
        gPresent = baseObjectUids();
    }
    gLeft.insert(uid);
    // What the end itself queued (a removal tells the server) came before the object left.
    gBatchRead = gameAPI::protocol::getBatch().items_size();
}

void checkInvariants(const char* step) {
    checkClosedPayments(step);
    checkScriptErrors(step);
    if (graveyard::buried() != 0)
        finding(step, "the graveyard holds objects after the sweep", static_cast<long>(graveyard::buried()));
    gameAPI::StarBase* base = gameAPI::profile::getStarBase();
    if (base != gBase) {
        // Another base: its UIDs are its own.
        gBase = base;
        gLeft.clear();
        gPresent = baseObjectUids();
    }
    if (!base) return;
    checkBuildings(step, *base);
    checkObjects(step, *base);
    checkPayments(step, *base);
    checkQueuedActions(step);
    noteDepartures();
}

}  // namespace chaos

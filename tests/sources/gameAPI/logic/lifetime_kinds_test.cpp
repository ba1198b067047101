// The base and its objects stand in the registry of live objects under their kinds, and the registry ends each
// through its own end.

#include <map>
#include <string>

#include "ZEVEngine/native/core/lifetime/registry.h"
#include "sources/gameAPI/logic/processes/Process.h"
#include "sources/gameAPI/profile/profile.h"
#include "tests/sources/gameAPI/logic/base_lists.h"
#include "tests/sources/gameAPI/logic/star_base_rig.h"

namespace star_base_test {
namespace {

// Counts the live objects by the name of their kind. A kind with no object has no entry, but
// reading it with the index operator gives 0, which the checks after the base's end rely on.
std::map<std::string, int> standingKinds() {
    std::map<std::string, int> kinds;
    for (size_t i = 0; i < lifetime::liveCount(); ++i) ++kinds[lifetime::liveKindAt(i)];
    return kinds;
}

// Ends the first listed object of the kind through the registry.
bool endFirst(const std::string& kind) {
    // The function returns right after ending the object, so the index is not used on a list that
    // has just changed. Without an object of the kind it returns false.
    for (size_t i = 0; i < lifetime::liveCount(); ++i)
        if (kind == lifetime::liveKindAt(i)) return lifetime::endLiveAt(i);
    return false;
}

// The base counts its buildings by type, so the total is the sum over all the types.
int32_t buildingsOf(const StarBase& base) {
    int32_t count = 0;
    for (int32_t type = 0; type < Building::numBuildingTypes; ++type) count += base.getBuildingsCount(type);
    return count;
}

class LifetimeKindsTest : public StarBaseTest {};

TEST_F(LifetimeKindsTest, TheBaseAndItsObjectsAreListedUntilTheRegistryEndsThem) {
    ProfileData answer = builder::answerForMode(gameAPI::modeOwn);
    // The upgrade on building 50 is the source of the one process expected below; building 51 has
    // none.
    builder::addUpgrade(builder::addBuild(answer, Building::btGattlingTower, 50, 2, 10, 10), 100, 600, 0);
    builder::addBuild(answer, Building::btGattlingTower, 51, 1, 16, 10);
    StarBase* base = load(answer);
    ASSERT_EQ(base->getProcessesCount(), 1);
    std::map<std::string, int> kinds = standingKinds();
    EXPECT_EQ(kinds["base"], 1);
    EXPECT_EQ(kinds["building"], buildingsOf(*base));
    EXPECT_EQ(kinds["process"], 1);

    // The process is ended from outside the base, yet both the base's list and the building's
    // pointer to it have to be cleared, or they would lead to a dead object.
    ASSERT_TRUE(endFirst("process"));
    EXPECT_EQ(base->getProcessesCount(), 0);
    EXPECT_EQ(base->getBuildingByUID(50)->getUpgradeProcess(), nullptr);
    base_lists::expectConsistent(base, "after the process ended");

    // The total is taken before the end because it is not stated which building the registry lists
    // first; just the difference of one is checked.
    const int32_t buildings = buildingsOf(*base);
    ASSERT_TRUE(endFirst("building"));
    EXPECT_EQ(buildingsOf(*base), buildings - 1);
    EXPECT_EQ(standingKinds()["building"], buildings - 1);
    base_lists::expectConsistent(base, "after a building ended");

    // Ending the base takes its remaining objects along and clears the profile's pointer. The
    // local base pointer must not be used after this line.
    ASSERT_TRUE(endFirst("base"));
    EXPECT_EQ(gameAPI::profile::getStarBase(), nullptr) << "the profile let go of the base it held";
    kinds = standingKinds();
    for (const char* kind : {"base", "building", "process", "garbage", "decoration"})
        EXPECT_EQ(kinds[kind], 0) << kind << " left standing after its base ended";
    EXPECT_TRUE(asserts.take().empty());
}

}  // namespace
}  // namespace star_base_test

// The layout editor's listing: an editor page asks every entry of every build group through
// StarBase::editorGetGroupBuilding on each update. A full layout (1,024 entries per group, the saved positions
// filled to their limit) is listed next to a plain walk over the same entries and placed flags in the same run.
// "listing_ms" the time of one full listing, "vs_plain" that divided by the plain walk's. Goal: listing_ms
// under 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/common/localization.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "bench/support/star_base_modules.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/EditorBuildInfo.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/protocol/proto/builds.pb.h"
#include "sources/gameAPI/protocol/proto/decorations.pb.h"
#include "tests/support/profile_builder/profile_builder.h"

namespace {

using Clock = std::chrono::steady_clock;
using gameAPI::Building;
using gameAPI::StarBase;
using gameAPI::StarBaseEditor;
using game_logic::profile_data::ProfileData;

// Serves twice: as the number of entries made for each group, and as the limit on the saved
// building positions in the preset.
constexpr int32_t kPerGroup = StarBaseEditor::kMaxEntries;

// One building type of each non-decoration group.
const int32_t gGroupTypes[] = {Building::btGattlingTower, Building::btWall, Building::btTitanStorage,
                               Building::btAcademy};

// The uid runs on through all the loops and never restarts, so with 1,024 per group the first type
// gets 1 to 1024, the second starts at 1025 and the decorations start at 4097.
ProfileData fullLayout() {
    ProfileData answer = support::profile_builder::answerForMode(gameAPI::modeEditor);
    auto* base = answer.mutable_star_base();
    // The builds of the sample answer are dropped, so each building group holds just the entries
    // added below.
    base->clear_builds();
    auto* preset = answer.mutable_star_base_presets(0);
    uint32_t uid = 1;
    for (const int32_t type : gGroupTypes) {
        for (int32_t i = 0; i < kPerGroup; ++i, ++uid) {
            support::profile_builder::addBuild(answer, type, uid, 1, i % 80, i / 80);
            // Every eighth entry stays unplaced, so there is something to list. The limit is
            // shared by all four types: from an empty preset the first type places 896 of 1,024,
            // the second takes the remaining 128, and the last two place none. The continue still
            // advances uid, which is stepped in the loop header.
            if (preset->builds_size() >= kPerGroup || i % 8 == 7) continue;
            auto* placed = preset->add_builds();
            placed->set_uid(uid);
            placed->mutable_position()->set_x(i % 80);
            placed->mutable_position()->set_y(i / 80);
            // The message's build types are numbered one above those of Building, hence the + 1.
            placed->set_type(static_cast<game_logic::builds::BuildType>(type + 1));
        }
    }
    // Cells are filled in rows of 80: i = 1023 lands on x = 63, y = 12.
    for (int32_t i = 0; i < kPerGroup; ++i, ++uid) {
        auto* decoration = base->add_decorations();
        decoration->set_id(uid);
        decoration->mutable_position()->set_x(i % 80);
        decoration->mutable_position()->set_y(i / 80);
        decoration->set_type(game_logic::decorations::FLAG_RUS);
        // Saved decorations go into a list of their own, so the limit on saved buildings does not
        // touch them; seven of every eight are placed.
        if (i % 8 != 7) preset->add_decorations()->CopyFrom(*decoration);
    }
    return answer;
}

// The engine modules the star base reads, over the sample data folder, and the editor base; made once.
struct Rig {
    // As the first member it is built before the constructor's body runs and destroyed after the
    // other members, so the modules are up for the whole life of the star base.
    bench_support::StarBaseModules modules{"editor"};

    Rig() {
        mAnswer = fullLayout();
        // The base is given a pointer to the answer, which is why the answer is a member and not a
        // local of the constructor.
        base = new StarBase(&mAnswer);
        // The plain form: the same entries and whether each is placed.
        for (int32_t group = 0; group < StarBaseEditor::numBuildGroups; ++group) {
            for (int32_t i = 0; i < base->editorGetGroupSize(group); ++i) {
                const StarBaseEditor::BuildInfo* entry = base->getEditor().getGroupEntry(group, i);
                // The entry is copied, so that the plain walk reads its own vectors and never goes
                // through the editor.
                entries[group].push_back(*entry);
                placed[group].push_back(base->getEditor().hasSavedPosition(entry->isDecor, entry->uid));
            }
        }
    }
    // Runs before the members are destroyed, so the answer and the modules still exist while the
    // base is deleted.
    ~Rig() {
        delete base;
    }

    StarBase* base = nullptr;
    std::vector<StarBaseEditor::BuildInfo> entries[StarBaseEditor::numBuildGroups];
    std::vector<bool> placed[StarBaseEditor::numBuildGroups];

private:
    ProfileData mAnswer;
};

Rig& rig() {
    static Rig instance;
    return instance;
}

// A null entry is left out of the sum. Adding up the uids forces every returned entry to be read
// and gives one number to compare with the plain walk.
int64_t listThroughEditor(const StarBase& base) {
    int64_t sum = 0;
    for (int32_t group = 0; group < StarBaseEditor::numBuildGroups; ++group) {
        const int32_t size = base.editorGetGroupSize(group);
        for (int32_t i = 0; i < size; ++i)
            if (const StarBaseEditor::BuildInfo* entry = base.editorGetGroupBuilding(group, i)) sum += entry->uid;
    }
    return sum;
}

// The least work the same listing can take: one flag test per entry and the uid of those not
// placed. The flags were worked out in Rig, so no position is looked up here.
int64_t listPlain(const Rig& r) {
    int64_t sum = 0;
    for (int32_t group = 0; group < StarBaseEditor::numBuildGroups; ++group)
        for (size_t i = 0; i < r.entries[group].size(); ++i)
            if (!r.placed[group][i]) sum += r.entries[group][i].uid;
    return sum;
}

void BM_EditorListing(benchmark::State& state) {
    Rig& r = rig();
    int64_t entries = 0;
    for (int32_t group = 0; group < StarBaseEditor::numBuildGroups; ++group) entries += r.base->editorGetGroupSize(group);
    // Checked ahead of the timing, because a layout with fewer entries would make the listing look
    // faster than it is.
    if (entries != StarBaseEditor::numBuildGroups * kPerGroup) state.SkipWithError("the layout is not full");
    // The ratio means something only if both walks pick the same entries, so their uid sums must
    // agree.
    if (listThroughEditor(*r.base) != listPlain(r)) state.SkipWithError("the listings differ");
    double editorSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(listThroughEditor(*r.base));
        // This reading ends the editor's part and starts the plain one, so no time falls between
        // the two.
        auto middle = Clock::now();
        benchmark::DoNotOptimize(listPlain(r));
        auto end = Clock::now();
        editorSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double n = static_cast<double>(state.iterations());
    // Mean over the iterations in milliseconds: 0.02 s in 100 iterations gives 0.2.
    state.counters["listing_ms"] = editorSeconds * 1000.0 / n;
    // Both totals cover the same iterations, so the count cancels out and no division by n is
    // needed.
    state.counters["vs_plain"] = editorSeconds / plainSeconds;
    state.counters["entries"] = static_cast<double>(entries);
}
// The time printed per iteration covers both walks together; the editor's share is in listing_ms.
BENCHMARK(BM_EditorListing)->Unit(benchmark::kMicrosecond);

}  // namespace

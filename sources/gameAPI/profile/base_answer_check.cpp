/*
 * Tests an answer for shapes that can't be built, using only the answer and the object queue's
 * capacity. The checks run in turn and the first that fails gives the reason.
 */
#include "sources/gameAPI/profile/base_answer_check.h"

#include <cstdio>
#include <limits>
#include <unordered_set>

#include "sources/gameAPI/game_queues.h"

namespace {

using game_logic::profile_data::ProfileData;

// Texts beyond 255 characters are cut to fit the buffer.
template <typename... Args>
std::string format(const char* text, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), text, args...);
    return buffer;
}

}  // namespace

namespace gameAPI::profile {

std::string checkBaseAnswerShape(const ProfileData& answer) {
    const auto& base = answer.star_base();
    std::unordered_set<uint32_t> uids;
    for (const auto& build : base.builds())
        if (!uids.insert(build.uid()).second) return format("two builds share the UID %u", build.uid());
    // Widened before adding, so large counts can't overflow. A sum equal to the capacity still
    // passes.
    const int64_t objects = int64_t(base.builds_size()) + base.garbages_size() + base.decorations_size();
    if (objects > game_queues::kObjectsQueueDesc.capacity)
        return format("%lld objects, the scene has room for %u", static_cast<long long>(objects),
                      game_queues::kObjectsQueueDesc.capacity);
    // Summed in 64 bits: two entries of 2000000000 give 4000000000, which is refused instead of
    // wrapping.
    int64_t reinforcements = 0;
    for (const auto& unit : answer.reinforcements()) reinforcements += unit.count();
    if (reinforcements > std::numeric_limits<int32_t>::max())
        return format("%lld reinforcement units, more than a count holds", static_cast<long long>(reinforcements));
    return {};
}

}  // namespace gameAPI::profile

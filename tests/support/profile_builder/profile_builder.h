#pragma once

// Profile answers for the star-base tests and benchmarks: a least answer per mode, a realistic own base and
// the largest base the building limits allow, all complete enough to serialise and parse back.

#include <cstdint>
#include <string>

#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace support::profile_builder {

using game_logic::profile_data::ProfileData;

// Wire building type (model type + 1) and model types used by the builders.
int32_t wireType(int32_t buildingType);

// A least answer of the mode (0..5 as the star base counts them) with a level-1 headquarters.
ProfileData answerForMode(int32_t mode);

// Adds a build of the model type; answers it for further fields.
game_logic::builds::Build* addBuild(ProfileData& answer, int32_t buildingType, uint32_t uid, uint32_t level,
                                    int32_t x, int32_t y);
// Puts an amount of a resource into the build's store.
void addStored(game_logic::builds::Build* build, game_logic::resources::ResourcesType type, uint32_t count);
// The build of the answer with that UID; null when none.
game_logic::builds::Build* findBuild(ProfileData& answer, uint32_t uid);
// Gives the build a running upgrade; droneUid 0 names no drone.
void addUpgrade(game_logic::builds::Build* build, uint32_t passed, uint32_t total, uint32_t droneUid);
void addUnlock(game_logic::player_info::PlayerInfo* info, int32_t type, int32_t state);
// Adds a daily mission of the level (wire value) and model type to the list, at counter of required and worth
// the reward's crystals; answers it for further fields.
using MissionList = google::protobuf::RepeatedPtrField<game_logic::missions::MissionLevel>;
game_logic::missions::MissionLevel* addMission(MissionList* list, int32_t level, int32_t type, uint32_t counter,
                                               uint32_t required, uint32_t reward);
// The 16 unlock states of a player well into the game.
void addAllUnlocks(game_logic::player_info::PlayerInfo* info);

// A player's own base at headquarters level 5: drone pods, filled storages, mines, a star port, research
// buildings, towers, walls, a hero pad, garbage, decorations, running upgrades, unlocks, a shield and boosts.
ProfileData sampleOwnBase();
// The sample base made busy for a day from the server time given: 128 mixed processes (mining, boosted mines,
// upgrades ending through the day), 32 mini boosts and 32 rented drones leaving through the day.
ProfileData busyOwnBase(uint32_t serverStart);
// Every building type the limits allow at the highest headquarters level, as many as allowed, at its highest
// level; needs the configuration documents to be loaded.
ProfileData largestBase();

// The answer serialised, as the server sends it.
std::string serialise(const ProfileData& answer);

}  // namespace support::profile_builder

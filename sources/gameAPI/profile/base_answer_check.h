#pragma once

#include <string>

#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

// The check of a star base answer made before anything of it is built: an answer that would build a wrong base is
// refused as a whole, so the base the player has stays as it is (the builder checks the game's rules next). It
// answers the reason ("" when the answer passes); the caller logs it and reports it as the request's error.
namespace gameAPI::profile {

// What the answer alone shows: builds sharing a UID, more objects than the scene's object queue has room for, and
// more reinforcement units than a count holds.
std::string checkBaseAnswerShape(const game_logic::profile_data::ProfileData& answer);

}  // namespace gameAPI::profile

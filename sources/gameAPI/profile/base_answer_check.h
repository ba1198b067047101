#pragma once

#include <string>

#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

// Checks of a star base answer made before anything of it is built: an answer that would build a wrong base is
// refused as a whole, so the base the player has stays as it is. Each answers the reason ("" when the answer
// passes); the caller logs it and reports it as the request's error.
namespace gameAPI::profile {

// What the answer alone shows: builds sharing a UID, and more objects than the scene's object queue has room for.
std::string checkBaseAnswerShape(const game_logic::profile_data::ProfileData& answer);

// What the rules show, once the answer's own documents are installed: the building rules are loaded, and on the
// player's own base no building type outnumbers its limit for the headquarters' level.
std::string checkBaseAnswerRules(const game_logic::profile_data::ProfileData& answer);

}  // namespace gameAPI::profile

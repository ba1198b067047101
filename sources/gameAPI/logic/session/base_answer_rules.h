#pragma once

#include <string>

#include "sources/gameAPI/profile/answer_documents.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI::session {

// What the rules show of a star base answer, read from the answer's own documents over the installed ones: the
// building rules and limits are loaded, every build's level has a row in its type's table, every object stands
// inside the map, and on the player's own base no building type outnumbers its limit for the headquarters' level.
// Answers the reason the answer is refused, "" when it passes.
std::string checkBaseAnswerRules(const game_logic::profile_data::ProfileData& answer,
                                 const profile::AnswerDocuments& documents);

}  // namespace gameAPI::session

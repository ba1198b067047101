#pragma once

#include <cstdint>
#include <string>

#include "sources/gameAPI/star_base_mode.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI::profile {

class AnswerDocuments;

// What the session needs of the star base it holds. The model's star base is one; the session owns the base it
// holds and ends it through this interface.
class LoadedBase {
public:
    // Where the base's attack stands, as far as the session's attack requests go.
    enum class AttackStage { none, goingToBattle, finishing, other };

    virtual ~LoadedBase() = default;

    // Ends the base at once: it stops, lets go of the scene, ends its objects and leaves the bus and the server;
    // later calls of end do nothing. Its memory goes to the graveyard, since a script may end it from a callback
    // that the base's own step made.
    virtual void end() = 0;

    virtual StarBaseMode getMode() const = 0;
    virtual bool isStarted() const = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The player may change the base (the own base).
    virtual bool canChange() const = 0;
    virtual const char* getPlayerId() const = 0;
    virtual const char* getPlayerName() const = 0;
    virtual bool canManageOwnStarBase() const = 0;
    virtual bool canManageOtherStarBase() const = 0;
    virtual AttackStage getAttackStage() const = 0;
    // The star port of the developer attack group; -1 for none.
    virtual int32_t getDevAttackStarPort(int32_t group) const = 0;
    // The corporation-war base the attack goes to (the war record's selected base); -1 for none.
    virtual int32_t getWarStarBaseId() const = 0;
};

// How the model builds the bases the session holds: the session's start installs it and its stop removes it.
namespace base_builder {

struct Builder {
    // The reason the answer breaks the game's rules, "" when it keeps them; the rules are read from the answer's
    // documents over the installed ones.
    std::string (*checkRules)(const game_logic::profile_data::ProfileData& answer,
                              const AnswerDocuments& documents) = nullptr;
    // Builds the answer's base as the current one once the session has released the loaded one (see setStarBase).
    LoadedBase* (*build)(game_logic::profile_data::ProfileData& answer) = nullptr;
};

void install(const Builder& builder);
void remove();

}  // namespace base_builder

}  // namespace gameAPI::profile

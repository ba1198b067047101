#pragma once

#include <cstdint>
#include <string>

#include "sources/gameAPI/star_base_mode.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI::profile {

// What the session needs of the star base it holds. The model's star base is one; the session owns the base it
// holds and deletes it through this interface.
class LoadedBase {
public:
    // Where the base's attack stands, as far as the session's attack requests go.
    enum class AttackStage { none, goingToBattle, finishing, other };

    virtual ~LoadedBase() = default;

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
};

// How the model builds the bases the session holds: installed while the session runs.
struct BaseBuilder {
    // The reason the answer breaks the game's rules, "" when it keeps them; the answer's documents are installed.
    std::string (*checkRules)(const game_logic::profile_data::ProfileData& answer) = nullptr;
    // Releases the current base and builds the answer's base as the current one (see setStarBase).
    LoadedBase* (*build)(game_logic::profile_data::ProfileData& answer) = nullptr;
};

void installBaseBuilder(const BaseBuilder& builder);
void removeBaseBuilder();

}  // namespace gameAPI::profile

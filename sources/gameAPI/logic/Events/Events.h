/*
 * Declares the owner of a heap array of events, filled by load, released by clear and read by
 * index.
 */
#pragma once

#include <cstdint>

#include "ZEVEngine/native/tools/simple_string.h"

namespace game_logic::profile_data {
class ProfileData;
}

namespace gameAPI {
class StarBase;
}

// The star-base events of the profile answer, kept for the scripts.
class Events {
public:
    // Holds its own copies of the texts, so it does not depend on the message staying alive.
    struct Info {
        SimpleString<32> type;
        uint32_t time = 0;
        SimpleString<32> action;
    };

    explicit Events(gameAPI::StarBase* starBase);
    ~Events();
    // Copying is forbidden because two objects would delete the same mInfos.
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    bool load(const game_logic::profile_data::ProfileData* info);
    void clear();

    int32_t getNum() const { return mNumInfos; }
    // Null (asserted) outside 0..count-1.
    const Info* getInfo(int32_t index) const;
    const char* getType(int32_t index) const;
    uint32_t getTime(int32_t index) const;
    const char* getAction(int32_t index) const;

private:
    gameAPI::StarBase* mStarBase;
    // Null exactly when mNumInfos is 0; load and clear change both together.
    Info* mInfos = nullptr;
    int32_t mNumInfos = 0;
};

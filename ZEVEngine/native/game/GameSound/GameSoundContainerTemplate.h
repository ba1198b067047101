#pragma once

#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"
#include "ZEVEngine/native/tools/simple_array.h"

// Base of "random" and "sequence": children named by template or by sound file, resolved at first use.
class GameSoundContainerTemplate : public GameSoundTemplate {
public:
    static constexpr uint32_t kMaxChildren = 16;

    // An array of child names.
    bool load(plist::Elem element) override;
    bool preload(bool async) override;
    uint32_t getNumChildren() const { return mChildNames.size(); }

protected:
    explicit GameSoundContainerTemplate(const char* name) : GameSoundTemplate(name) {}

    void resolveChildren();
    // The child's sound (its template's own, or a single over the file) with the container's settings on top.
    GameSound* createChild(uint32_t index, const Vec2* position);

private:
    SimpleArray<SimpleString<64>, kMaxChildren> mChildNames;
    SimpleArray<GameSoundTemplate*, kMaxChildren> mChildren;
    bool mResolved = false;
};

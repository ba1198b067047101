/*
 * Makes one sequence sound out of the sounds its child templates produce. createSound asks the
 * children in order, skips those that yield nothing and hands the collected ones to a new
 * GameSoundSequence. creator and destroyer make and delete templates of this one type.
 */
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequenceTemplate.h"

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/game/GameSound/sequence/GameSoundSequence.h"

GameSoundTemplate* GameSoundSequenceTemplate::creator(const char* name) {
    return new GameSoundSequenceTemplate(name);
}

void GameSoundSequenceTemplate::destroyer(GameSoundTemplate* templ) {
    ZEV_ASSERT(dynamic_cast<GameSoundSequenceTemplate*>(templ) != __null);
    delete templ;
}

GameSound* GameSoundSequenceTemplate::createSound(const Vec2* position) {
    if (getNumChildren() == 0 || !canPlay(this, position)) return nullptr;
    SimpleArray<GameSound*, GameSoundSequence::kMaxChildren> made;
    for (uint32_t i = 0; i < getNumChildren(); ++i) {
        GameSound* child = createChild(i, position);
        if (!child) continue;
        // Children beyond the fourth are not used.
        if (!made.canAdd()) {
            // This child never enters the list released below, so its reference must be dropped
            // here.
            child->release();
            break;
        }
        made.add(child);
    }
    GameSound* sequence = new GameSoundSequence(made.begin(), made.size());
    // Drops the references createChild gave; the sequence has to hold its own by now.
    for (GameSound* child : made) child->release();
    return sequence;
}

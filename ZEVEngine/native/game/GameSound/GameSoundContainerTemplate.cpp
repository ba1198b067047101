/*
 * Turns a configured list of names into sounds. load() stores the names, and the first
 * createChild() or preload() looks each one up among the templates. A name that matches a template
 * makes its sound through that template, and another name is taken as a sound file.
 */
#include "ZEVEngine/native/game/GameSound/GameSoundContainerTemplate.h"

#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSound/single/GameSoundSingle.h"

bool GameSoundContainerTemplate::load(plist::Elem element) {
    if (element.getType() != plist::tArray) return false;
    for (int32_t i = 0; i < element.getNumElems(); ++i) {
        const char* text = element.getElemByIndex(i).getString(nullptr);
        if (!text || !*text) {
            ZEV_LOG_ERROR("Invalid sound in container set detected!\n");
            continue;
        }
        SimpleString<64>* name = mChildNames.add();
        if (!name) break;
        name->appendFormat("%.63s", text);
    }
    return !mChildNames.empty();
}

void GameSoundContainerTemplate::resolveChildren() {
    if (mResolved) return;
    mResolved = true;
    // A null result is stored too, so mChildren[i] and mChildNames[i] keep describing the same
    // child.
    for (const SimpleString<64>& name : mChildNames) mChildren.add(find(name.c_str()));
}

GameSound* GameSoundContainerTemplate::createChild(uint32_t index, const Vec2* position) {
    resolveChildren();
    if (index >= mChildren.size()) return nullptr;
    GameSound* child = mChildren[index] ? mChildren[index]->createSound(position)
                                        : new GameSoundSingle(mChildNames[index].c_str());
    if (child) setupSound(this, child);
    return child;
}

bool GameSoundContainerTemplate::preload(bool async) {
    if (mChildNames.empty()) return false;
    resolveChildren();
    bool result = true;
    bool any = false;
    for (uint32_t i = 0; i < mChildren.size(); ++i) {
        any = true;
        // The child's call stands before "&& result", so the remaining children are still
        // preloaded after one has failed.
        result = (mChildren[i] ? mChildren[i]->preload(async) : preloadSound(mChildNames[i].c_str(), async)) && result;
    }
    return !any || result;
}

/*
 * Holds two registries, the template types and the templates made from them, and applies a
 * template's settings to sounds. Types have to be registered before loadAll(), which picks the
 * type by the key found in each entry, creates the template, lets it load its own element and then
 * reads the common settings. Groups have to be loaded earlier still, because the settings look
 * them up by name. Templates are sorted by name for binary search and are destroyed through the
 * destroyer of their type.
 */
#include "ZEVEngine/native/game/GameSound/GameSoundTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZEVEngine/native/common/resource_loader.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/game/GameSound/GameSound.h"
#include "ZEVEngine/native/game/GameSound/GameSoundGroup.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"
#include "ZEVEngine/native/media/sound/SoundManager.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace {

// Smaller than one percent step (0.01), so a configured 99 still counts as a change while rounding
// noise around 1.0 does not.
constexpr float kEpsilon = 0.001f;

SimpleArray<GameSoundTemplate::TypeInfo, GameSoundTemplate::kMaxTypes> gTypes;
SimpleArray<GameSoundTemplate*, GameSoundTemplate::kMaxTemplates> gTemplates;

// First position whose name is not below the given one. find() must still compare the name there,
// since the position is also returned for names that are absent.
uint32_t lowerBound(const char* name) {
    uint32_t low = 0, high = gTemplates.size();
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (std::strcmp(gTemplates[mid]->getName(), name) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// Deletes the template through its type's destroyer; false when its type is not registered.
bool destroyTemplate(GameSoundTemplate* templ) {
    // The type is looked up again by name because a template keeps no pointer to its TypeInfo.
    const GameSoundTemplate::TypeInfo* type = GameSoundTemplate::findType(templ->getTypeName());
    if (!type) return false;
    type->destroyer(templ);
    return true;
}

}  // namespace

GameSoundTemplate::GameSoundTemplate(const char* name) : mName(name) { ZEV_ASSERT(name && *name); }

bool GameSoundTemplate::reg(const char* typeName, Creator creator, Destroyer destroyer) {
    if (!typeName || !*typeName || !creator || !destroyer) {
        ZEV_LOG_ERROR("Couldn't reg Game Sound Template! Invalid params!\n");
        return false;
    }
    if (findType(typeName)) {
        ZEV_LOG_ERROR("Couldn't reg Game Sound Template '%s'! This type already registered!\n", typeName);
        return false;
    }
    // Checked before add(), so the entry it returns can be filled in without a null test.
    if (!gTypes.canAdd()) {
        ZEV_LOG_ERROR("Couldn't reg Game Sound Template '%s'! Limit reached: '%d'!\n", typeName, int(kMaxTypes));
        return false;
    }
    TypeInfo* type = gTypes.add();
    type->name = typeName;
    type->creator = creator;
    type->destroyer = destroyer;
    return true;
}

const GameSoundTemplate::TypeInfo* GameSoundTemplate::findType(const char* typeName) {
    if (!typeName) return nullptr;
    // A linear search is enough for at most 16 types, and it leaves them in registration order,
    // which loadAll() follows.
    for (const TypeInfo& type : gTypes)
        if (type.name == typeName) return &type;
    return nullptr;
}

uint32_t GameSoundTemplate::getNumTypes() { return gTypes.size(); }

GameSoundTemplate* GameSoundTemplate::create(const char* typeName, const char* name) {
    if (!typeName || !*typeName || !name || !*name) {
        ZEV_LOG_ERROR("Couldn't create Game Sound Template! Invalid params!\n");
        return nullptr;
    }
    const TypeInfo* type = findType(typeName);
    if (!type) {
        ZEV_LOG_ERROR("Couldn't create Game Sound Template with type '%s'! Type was not registered!\n", typeName);
        return nullptr;
    }
    // Names are unique across all types, so a "random" and a "sequence" template cannot share one.
    if (find(name)) {
        ZEV_LOG_ERROR("Couldn't create Game Sound Template with name '%s' because it's already exists!\n", name);
        return nullptr;
    }
    GameSoundTemplate* templ = type->creator(name);
    if (!templ) {
        ZEV_LOG_ERROR("Couldn't create Game Sound Template with name '%s'. Wrong creator for type '%s'!\n", name,
                      typeName);
        return nullptr;
    }
    if (!gTemplates.insert(gTemplates.begin() + lowerBound(name), templ)) {
        // A full registry could never find it again.
        type->destroyer(templ);
        return nullptr;
    }
    return templ;
}

GameSoundTemplate* GameSoundTemplate::find(const char* name) {
    if (!name || !*name) return nullptr;
    const uint32_t where = lowerBound(name);
    return where < gTemplates.size() && std::strcmp(gTemplates[where]->getName(), name) == 0 ? gTemplates[where]
                                                                                           : nullptr;
}

void GameSoundTemplate::remove(const char* name) {
    GameSoundTemplate* templ = find(name);
    if (!templ) {
        ZEV_LOG_ERROR("Couldn't remove Game Sound Template with name '%s'. Not found!\n", name ? name : "");
        return;
    }
    // Taken out before it is destroyed, because lowerBound() reads the names of the listed
    // templates and must not meet a deleted one.
    gTemplates.removeAt(lowerBound(name));
    if (!destroyTemplate(templ))
        ZEV_LOG_ERROR("Couldn't remove Game Sound Template with name '%s'. It's not registered!\n", name);
}

void GameSoundTemplate::removeAll() {
    for (GameSoundTemplate* templ : gTemplates) {
        if (!destroyTemplate(templ))
            ZEV_LOG_ERROR("Couldn't remove Game Sound Template with name '%s'. It's not registered!\n",
                          templ->getName());
    }
    // Cleared only after the loop, and nothing in between may search the registry, as it still
    // holds pointers to deleted templates.
    gTemplates.clear();
}

uint32_t GameSoundTemplate::getNumTemplates() { return gTemplates.size(); }

bool GameSoundTemplate::loadAll(plist::Elem sounds) {
    if (!sounds.isValid() || sounds.getType() != plist::tDict) return false;
    for (int32_t i = 0; i < sounds.getNumElems(); ++i) {
        const plist::Elem child = sounds.getElemByIndex(i);
        const char* name = child.getName();
        GameSoundTemplate* templ = nullptr;
        // Declared outside the loop so that after the break it still holds the element of the
        // matching type, which load() needs.
        plist::Elem typeElement;
        for (const TypeInfo& type : gTypes) {
            typeElement = child.getElem(type.name.c_str());
            if (!typeElement.isValid()) continue;
            // If creation fails, for example because the name is taken, the remaining types are
            // tried. When none succeeds the entry is skipped, and an earlier template of that name
            // stays as it was.
            templ = create(type.name.c_str(), name);
            if (templ) break;
        }
        if (templ && !templ->load(typeElement)) {
            ZEV_LOG_ERROR("Couldn't load Game Sound Template with name '%s' from plist!\n", name);
            // The template is already registered at this point, so a failed load has to take it
            // out again or find() would return a half-loaded one.
            remove(name);
            templ = nullptr;
        }
        if (!templ) {
            ZEV_LOG_ERROR("Couldn't load Game Sound Template from plist! Unknown template type: '%s'!\n!\n",
                          name ? name : "");
            continue;
        }
        // Gets the whole entry, not the type's element: volume, group and speed stand beside the
        // type key.
        templ->loadSettings(child);
    }
    return true;
}

void GameSoundTemplate::loadSettings(plist::Elem element) {
    const plist::Elem volume = element.getElem("volume");
    // Percent to factor, limited to 0..1: 80 gives 0.8 and 150 gives 1. A missing key keeps the
    // default of 1.
    if (volume.isValid()) mVolume = std::clamp(volume.getInt(100) * 0.01f, 0.0f, 1.0f);
    // A missing or unknown group name gives null, which leaves the template without group limits.
    mGroup = GameSoundGroup::find(element.getElem("group").getString(nullptr));
    const plist::Elem speed = element.getElem("speed");
    // Limited to 0.5..2, so a configured 30 gives 0.5 and not 0.3.
    if (speed.isValid()) mSpeed = std::clamp(speed.getInt(100) * 0.01f, 0.5f, 2.0f);
}

bool GameSoundTemplate::preloadByName(const char* name, bool async) {
    GameSoundTemplate* templ = find(name);
    return templ && templ->preload(async);
}

bool GameSoundTemplate::canPlay(const GameSoundTemplate* templ, const Vec2* position) {
    if (GameSound::isMute()) return false;
    // Without a group only the mute setting counts, and the position is not looked at.
    return !templ->mGroup || GameSoundGroup::canPlay(templ->mGroup, position);
}

void GameSoundTemplate::setLoop(GameSoundTemplate* templ, bool loop) { templ->mLoop = loop; }

// Applies only what differs from the defaults. A container calls this on a sound its child
// template may have set up already, so a container volume of 1 leaves the child's 0.5 alone, while
// 0.8 is set over it. Looping can be switched on here but not off.
void GameSoundTemplate::setupSound(const GameSoundTemplate* templ, GameSound* sound) {
    if (std::fabs(templ->mVolume - 1.0f) >= kEpsilon) sound->setVolume(templ->mVolume);
    if (std::fabs(templ->mSpeed - 1.0f) >= kEpsilon) sound->setSpeed(templ->mSpeed);
    if (templ->mLoop) sound->setLoop(true);
    if (templ->mGroup) sound->setGroup(templ->mGroup);
}

bool GameSoundTemplate::preloadSound(const char* soundName, bool async) {
    if (!soundName || !*soundName) return false;
    if (async) {
        // Only files a request, so true means it was made, not that the sound is loaded or even
        // exists.
        resource_loader::wantLoaded(resource_loader::rtSound, soundName, "", file::stData);
        return true;
    }
    SoundManager* manager = SoundManager::get();
    SoundLoader* loader = SoundLoader::load(soundName, "", file::stData, false);
    const bool made = manager && loader && loader->getError() == SoundLoader::eNoError &&
                      manager->createBuffer(soundName, loader, true);
    // The reference from load() is given back on failure as well as on success.
    if (loader) loader->release();
    return made;
}

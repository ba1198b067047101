#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/math/vec2.h"
#include "ZEVEngine/native/tools/simple_string.h"

class GameSound;
class GameSoundGroup;

// A named recipe, loaded from the "sounds" configuration, that makes game sounds with a volume, a speed, a loop
// flag and a group. Types register a creator and a destroyer; the configuration picks the type by its key.
class GameSoundTemplate {
public:
    static constexpr uint32_t kMaxTypes = 16;
    static constexpr uint32_t kMaxTemplates = 128;

    using Creator = GameSoundTemplate* (*)(const char* name);
    using Destroyer = void (*)(GameSoundTemplate* templ);

    struct TypeInfo {
        SimpleString<32> name;
        Creator creator = nullptr;
        Destroyer destroyer = nullptr;
    };

    virtual const char* getTypeName() const = 0;
    // A new sound with one reference for the caller, or null.
    virtual GameSound* createSound(const Vec2* position) = 0;
    virtual bool preload(bool async) = 0;
    virtual ~GameSoundTemplate() = default;
    virtual bool load(plist::Elem element) = 0;

    static bool reg(const char* typeName, Creator creator, Destroyer destroyer);
    static const TypeInfo* findType(const char* typeName);
    static uint32_t getNumTypes();
    static GameSoundTemplate* create(const char* typeName, const char* name);
    static GameSoundTemplate* find(const char* name);
    static void remove(const char* name);
    static void removeAll();
    static uint32_t getNumTemplates();
    static bool loadAll(plist::Elem sounds);
    static bool preloadByName(const char* name, bool async);
    static bool canPlay(const GameSoundTemplate* templ, const Vec2* position);
    static void setLoop(GameSoundTemplate* templ, bool loop);
    static void setupSound(const GameSoundTemplate* templ, GameSound* sound);
    static bool preloadSound(const char* soundName, bool async);

    const char* getName() const { return mName.c_str(); }
    float getVolume() const { return mVolume; }
    float getSpeed() const { return mSpeed; }
    bool isLoop() const { return mLoop; }
    GameSoundGroup* getGroup() const { return mGroup; }

protected:
    explicit GameSoundTemplate(const char* name);

private:
    // Reads "volume", "group" and "speed" of the template's dict.
    void loadSettings(plist::Elem element);

    SimpleString<32> mName;
    float mVolume = 1.0f;
    float mSpeed = 1.0f;
    bool mLoop = false;
    GameSoundGroup* mGroup = nullptr;
};

#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/lua/luaZevClasses.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/update_logic/UpdateLogic.h"

// A scene object: one object on the base map bound to the script table that the script global
// LuaCreateGameObject makes for it. It lives in update queue 11 and steps its battle logic at the fixed
// battle step; leaving the queue destroys it. Script handles to it, its position and its logic end with it.
class GameLuaObject final : public Vary, public event::Listener, public GameSprite::Listener, public LuaLiveObject {
public:
    static constexpr float kFixedStep = 1.0f / 30.0f;
    static constexpr int32_t kMaxFixedSteps = 7;

    ~GameLuaObject() override;

    bool update(float dt) override;
    void onRemovedFromQueue() override;
    void onEvent(unsigned char event, void* data) override;
    void onGameSpriteFinish(GameSprite* gameSprite) override;

    // Makes the object, binds it to its script table and puts it in queue 11; null when the queue refuses it.
    static GameLuaObject* create(const char* data);

    int32_t getLuaObj() const { return mLuaRef; }
    GamePosition* getGamePosition() { return &mPosition; }
    const GamePosition& getGamePosition() const { return mPosition; }
    Vec2 getPosition() const { return mPosition.getPosition(); }
    Vec2 getCenterPosition() const { return mPosition.getCenterPosition(); }
    int32_t getSize() const { return mPosition.getSize(); }
    int32_t getZ() const { return mPosition.getZ(); }

    // Subscriptions to engine events by their low 8 bits; each post calls the table's "onEvent".
    void regEvent(int32_t event);
    void unregEvent(int32_t event);
    // Leaves queue 11 and ends; inside one of the object's own callbacks the end waits for the callback's end.
    void removeSelf();

    // Forwarded to the bound table, which moves the object through its position.
    void setSize(int32_t size);
    void setPosFromCenter(const Vec2& center);
    void setPosition(const Vec2& corner);

    UpdateLogic* getUpdateLogic() const { return mLogic.get(); }
    // Attaches a new logic (the one before is destroyed, at the end of its step when it is running) and
    // gives it the object's script reference; answers it.
    UpdateLogic* attachLogic(std::unique_ptr<UpdateLogic> logic);

    // Questions to the bound table; a failed call or a non-boolean answer counts as false.
    bool askScript(const char* question);
    bool getInside(const Vec2& cell);
    void callScript(const char* procedure);
    void setSelected(bool selected);

private:
    friend class GameLuaObjectBusy;
    GameLuaObject() = default;
    // Leaving the outermost own callback: frees retired logics and ends a removed object. True when ended.
    bool leaveCallback();
    void endSubscriptions();

    int32_t mLuaRef = -1;
    GamePosition mPosition;
    std::unique_ptr<UpdateLogic> mLogic;
    std::vector<std::unique_ptr<UpdateLogic>> mRetiredLogics;
    std::bitset<256> mEvents;
    int32_t mBusy = 0;
    bool mPendingEnd = false;
    bool mEnding = false;
};

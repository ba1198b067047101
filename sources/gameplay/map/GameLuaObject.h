#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/core/lifetime/tracked_ref.h"
#include "ZEVEngine/native/game/GameSprite/GameSprite.h"
#include "ZEVEngine/native/lua/sandbox/luaZevScriptMemory.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/map/GamePosition.h"
#include "sources/gameplay/update_logic/UpdateLogic.h"

// A scene object: one object on the base map bound to the script table that the script global
// LuaCreateGameObject makes for it. It lives in update queue 11 and steps its battle logic at the fixed
// battle step. It ends once (removeSelf, a step answering false, leaving the queue): at once it leaves the queue,
// its event subscriptions, the grid's cells and every follower, its table hears "destroy", its logic ends, its
// script handles answer gone and it drops its table's reference, so that nobody's question reaches the table any
// more; the graveyard frees it later, so frames that still hold it stay valid.
class GameLuaObject final : public Vary, public event::Listener, public GameSprite::Listener, public lifetime::LiveObject {
public:
    static constexpr float kFixedStep = 1.0f / 30.0f;
    static constexpr int32_t kMaxFixedSteps = 7;

    bool update(float dt) override;
    void onRemovedFromQueue() override;
    void onEvent(unsigned char event, void* data) override;
    void onGameSpriteFinish(GameSprite* gameSprite) override;

    // Makes the object, binds it to its script table and puts it in queue 11; null when the queue refuses it.
    static GameLuaObject* create(const char* data);
    // The scripts' share of the objects' queue: the objects they make come from it (luaZevScriptMemory.h).
    static luaScriptMemory::PoolShare& scriptShare();

    int32_t getLuaObj() const { return mLuaRef; }
    GamePosition* getGamePosition() { return &mPosition; }
    const GamePosition& getGamePosition() const { return mPosition; }
    Vec2 getPosition() const { return mPosition.getPosition(); }
    Vec2 getCenterPosition() const { return mPosition.getCenterPosition(); }
    int32_t getSize() const { return mPosition.getSize(); }
    int32_t getZ() const { return mPosition.getZ(); }

    // Becomes the listener of the game sprite ("onGameSpriteFinish"); at its end it stops listening to every one.
    void listenTo(GameSprite* gameSprite);
    // Subscriptions to engine events by their low 8 bits; each post calls the table's "onEvent".
    void regEvent(int32_t event);
    void unregEvent(int32_t event);
    // The end above; a second call does nothing.
    void removeSelf();
    // From the start of the end on (its table's "destroy" included).
    bool isEnding() const { return mEnding; }

    // Forwarded to the bound table, which moves the object through its position.
    void setSize(int32_t size);
    void setPosFromCenter(const Vec2& center);
    void setPosition(const Vec2& corner);

    // Null once the logic ended.
    UpdateLogic* getUpdateLogic() const { return mLogic.get(); }
    // Attaches a new logic (the one before ends) and gives it the object's script reference; answers it. An
    // ended object takes none.
    UpdateLogic* attachLogic(std::unique_ptr<UpdateLogic> logic);

    // Questions to the bound table; a failed call, a non-boolean answer or an object that ended while it answered
    // counts as false.
    bool askScript(const char* question);
    bool getInside(const Vec2& cell);
    void callScript(const char* procedure);
    void setSelected(bool selected);
    luaScriptMemory::Charge& scriptMemory() { return mScriptMemory; }

private:
    GameLuaObject() = default;
    ~GameLuaObject() override = default;
    void endSubscriptions();
    void endSprites();
    bool asked(bool answer) const { return answer && !mEnding; }

    int32_t mLuaRef = -1;
    GamePosition mPosition;
    // Ended (and freed by the graveyard) when replaced and at the object's end; it may end alone.
    lifetime::TrackedRef<UpdateLogic> mLogic;
    std::bitset<256> mEvents;
    std::vector<PoolHandle> mHeardSprites;
    bool mEnding = false;
    luaScriptMemory::Charge mScriptMemory;
};

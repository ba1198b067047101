#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/math/vec2.h"

// A scene object: one object on the base map bound to the script table that the script global
// LuaCreateGameObject makes for it. It lives in update queue 11; leaving the queue destroys it.
class GameLuaObject final : public Vary {
public:
    ~GameLuaObject() override;

    bool update(float step) override;
    void onRemovedFromQueue() override;

    int32_t getLuaRef() const { return mLuaRef; }
    const Vec2& getCenter() const { return mCenter; }
    int32_t getSize() const { return mSize; }
    void setPosFromCenter(const Vec2& center) { mCenter = center; }
    void setSize(int32_t size) { mSize = size; }

    // Makes the object, binds it to its script table and puts it in queue 11; null when the queue refuses it.
    static GameLuaObject* create(const char* typeName);

private:
    GameLuaObject() = default;

    int32_t mLuaRef = -1;
    Vec2 mCenter{-1, -1};
    int32_t mSize = 1;
};

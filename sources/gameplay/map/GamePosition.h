#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/lifetime/lifetime.h"
#include "ZEVEngine/native/math/vec2.h"
#include "sources/gameplay/map/map_geometry.h"

// The place of a scene object: the centre of its square footprint in cells and the footprint's side.
// Script handles to it end with the object that holds it.
class GamePosition : public lifetime::LiveObject {
public:
    // Told after every move of the centre.
    class Listener {
    public:
        virtual void onMoved(const GamePosition& position) = 0;

    protected:
        ~Listener() = default;
    };

    void setSize(int32_t size) { mSize = size; }
    void setPosFromCenter(const Vec2& center) {
        mCenter = center;
        if (mListener) mListener->onMoved(*this);
    }
    // The corner cell: the centre moves to corner + (size - 1) / 2.
    void setPosition(const Vec2& corner) { setPosFromCenter(corner + Vec2((mSize - 1) * 0.5f)); }
    // One listener at a time; null ends the listening.
    void setListener(Listener* listener) { mListener = listener; }
    Listener* getListener() const { return mListener; }

    Vec2 getPosition() const { return mCenter - Vec2((mSize - 1) * 0.5f); }
    Vec2 getPositionInPoints() const { return map::cellToPos(getPosition()); }
    const Vec2& getCenterPosition() const { return mCenter; }
    Vec2 getCenterPositionInPoints() const { return map::cellToPos(mCenter); }
    int32_t getSize() const { return mSize; }
    // Draw order: the corner's point y, truncated, + 1000.
    int32_t getZ() const { return static_cast<int32_t>(getPositionInPoints().y + 1000.0f); }
    float getRadius() const { return mSize * 0.5f; }

private:
    Vec2 mCenter{-1.0f, -1.0f};
    int32_t mSize = 1;
    Listener* mListener = nullptr;
};

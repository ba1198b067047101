#pragma once

#include <cstdint>

// A touch change as the shell reports it; the data of EVENT_TOUCH once scaled.
struct TouchEvent {
    enum Kind : int32_t {
        kBegan = 0,
        kMoved = 1,
        kEnded = 2,
        kWheel = 3,
        kKeyDown = 4,
        kKeyUp = 5,
    };
    static constexpr int32_t kMaxPoints = 10;
    struct Point {
        float x;
        float y;
    };

    int32_t kind;
    Point changedPoints[kMaxPoints];
    Point changedPrevPoints[kMaxPoints];
    int32_t numChanged;
    Point allPoints[kMaxPoints];
    Point allPrevPoints[kMaxPoints];
    int32_t numAll;
    Point wheelPoint;    // kWheel: where the wheel turned
    Point wheelDelta;    // kWheel
    int32_t keyCode;     // kKeyDown, kKeyUp
    uint32_t modifiers;  // bit flags; the touch shell leaves them 0
};

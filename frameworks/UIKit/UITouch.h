#pragma once

#include <vector>

// Stand-in for a platform touch: where it is now and where it was at the previous report, in view points.
struct UITouch {
    float x = 0.0f;
    float y = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
};

// A set of touches in its enumeration order.
using TouchSet = std::vector<UITouch>;

#pragma once

#include "ZEVEngine/native/app/app.h"
#include "frameworks/UIKit/UITouch.h"

namespace host {

// Clears the record and fills its changed touches from the set: at most 10, in the set's order.
void convertTouches(const TouchSet& touches, TouchEvent& event);
// Fills the record's touches on the screen from the set, at most 10.
void convertAllTouches(const TouchSet& touches, TouchEvent& event);

}  // namespace host

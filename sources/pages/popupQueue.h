#pragma once

#include <cstdint>

#include "ZEVEngine/native/core/plist.h"

// Popups the scripts want shown later, by name in the order added; each entry owns its info tree.
namespace popupQueue {

// An entry of that name gets the new info (the old one is released); a new name is appended.
void add(const char* name, plist::Elem info);
// Removes the entry and releases its info; an unknown or null name does nothing.
void remove(const char* name);
// Releases every info and empties the queue.
void clear();
int32_t size();
// The entry's name; "" outside the queue.
const char* keyAt(int32_t index);
// The entry's info; an empty handle outside the queue.
plist::Elem infoAt(int32_t index);

}  // namespace popupQueue

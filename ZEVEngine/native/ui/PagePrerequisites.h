#pragma once

#include "ZEVEngine/native/ui/Page.h"

// The registry of page creators by name (at most 64); the game fills it at start-up.
namespace PagePrerequisites {

constexpr int32_t kMaxCreators = 64;

// A null creator, a name already registered or a full registry is refused with an assertion.
void add(PageCreator* creator);
PageCreator* get(const char* name);

}  // namespace PagePrerequisites

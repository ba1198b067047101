/*
 * Keeps the page creators in a fixed-size list and finds them by comparing names one after
 * another.
 */
#include "ZEVEngine/native/ui/PagePrerequisites.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/simple_array.h"

namespace {

SimpleArray<PageCreator*, PagePrerequisites::kMaxCreators>& creators() {
    // Built on the first call, so creators can be added even from constructors of static objects
    // elsewhere.
    static SimpleArray<PageCreator*, PagePrerequisites::kMaxCreators> list;
    return list;
}

}  // namespace


namespace PagePrerequisites {

void add(PageCreator* creator) {
    if (!creator || get(creator->getName())) {
        ZEV_ASSERT(creator && !get(creator->getName()));
        return;
    }
    if (!creators().canAdd()) {
        ZEV_ASSERT(creators().canAdd());
        return;
    }
    // Only the pointer is kept and nothing here takes it out, so the creator must outlive the
    // lookups.
    creators().add(creator);
}

PageCreator* get(const char* name) {
    if (!name) return nullptr;
    for (PageCreator* creator : creators())
        if (std::strcmp(creator->getName(), name) == 0) return creator;
    return nullptr;
}

}  // namespace PagePrerequisites

/*
 * Holds the star base's side of decorations: a bounded list of pointers with lookups, the checked
 * entry points for creating one, and the loading of saved ones. Decorations add and remove
 * themselves through addDecoration and removeDecoration, so the create methods here never touch
 * the list directly.
 */
#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/logic/StarBaseEditor/StarBaseEditor.h"
#include "sources/gameAPI/logic/decoration/Decoration.h"
#include "sources/gameAPI/protocol/proto/profile_data.pb.h"

namespace gameAPI {

// Null, a pointer already listed and a full list are all refused with the same assertion text. The
// false answer ends up in the decoration's mListed.
bool StarBase::addDecoration(Decoration* decoration) {
    if (!decoration || mDecorations.indexOf(decoration) >= 0 || !mDecorations.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "mDecorations.canAdd()");
        return false;
    }
    return mDecorations.add(decoration);
}

void StarBase::removeDecoration(Decoration* decoration) {
    const int32_t index = mDecorations.indexOf(decoration);
    ZEV_ASSERT(index >= 0);
    // The test is needed besides the assertion: -1 cast to unsigned would be a huge index.
    if (index >= 0) mDecorations.removeAt(static_cast<uint32_t>(index));
}

Decoration* StarBase::getDecoration(int32_t index) const {
    return index >= 0 && index < getDecorationsCount() ? mDecorations[static_cast<uint32_t>(index)] : nullptr;
}

Decoration* StarBase::getDecorationByUID(int32_t uid) const {
    for (Decoration* decoration : mDecorations)
        if (decoration->getUID() == uid) return decoration;
    return nullptr;
}

// The -1 for a bad type differs from 0, which means none of that kind is placed.
int32_t StarBase::getDecorationsCountOfType(int32_t decorationType) const {
    if (decorationType < 0 || decorationType >= Decoration::numDecorationTypes) {
        __zev_assert(__FILE__, __LINE__, "decorationType < Decoration::numDecorationTypes");
        return -1;
    }
    int32_t count = 0;
    for (const Decoration* decoration : mDecorations)
        if (decoration->getDecorationType() == decorationType) ++count;
    return count;
}

Decoration* StarBase::createDecoration(int32_t decorationType, const Vec2& cell) {
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return nullptr;
    }
    // Checked ahead of buy so that a full list is refused before any object is built.
    if (!mDecorations.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "mDecorations.canAdd()");
        return nullptr;
    }
    return Decoration::buy(decorationType, this, cell);
}

Decoration* StarBase::tutor_createDecoration(int32_t decorationType, const Vec2& cell) {
    if (!canChange()) {
        ZEV_ASSERT(canChange());
        return nullptr;
    }
    if (!mDecorations.canAdd()) {
        __zev_assert(__FILE__, __LINE__, "mDecorations.canAdd()");
        return nullptr;
    }
    return Decoration::tutorCreate(decorationType, this, cell);
}

// Stops at the first record that finds the list full. With an editor layout, a record without a
// saved position is skipped before an object is made for it.
void StarBase::loadDecorations(const game_logic::profile_data::ProfileData& info) {
    const bool editorLayout = hasEditorLayout(info);
    for (const auto& record : info.star_base().decorations()) {
        if (!mDecorations.canAdd()) break;
        Vec2 saved;
        if (editorLayout && !mEditor->getSavedPosition(true, static_cast<int32_t>(record.id()), saved)) continue;
        Decoration* decoration = Decoration::createFromProto(&record, this);
        // setMapPosition rather than setPosition, because loading must not queue a move action.
        if (decoration && editorLayout) decoration->setMapPosition(saved);
    }
}

}  // namespace gameAPI

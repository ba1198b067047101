// The popupQueue_ functions from a script: the queue takes over the trees the scripts hand it, so clearing or
// replacing an entry leaves every script handle answering as invalid rather than reading freed memory.

#include <gtest/gtest.h>

#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "sources/pages/popupQueue.h"
#include "sources/root/client_export.h"
#include "tests/sources/gameAPI/logic/script_run.h"
#include "tests/support/engine_rig.h"
#include "tests/support/export_reference.h"

namespace {

using script_run::run;

class PopupQueueScriptTest : public support::EngineRig {
protected:
    // The infos are plist trees, so the engine is started only as far as that step.
    PopupQueueScriptTest() : EngineRig({.through = "plist::init"}) {}
    void SetUp() override {
        EngineRig::SetUp();
        // The exports are registered before the Lua state is created.
        client_export::registerAll();
        luaZev::create(nullptr);
    }
    void TearDown() override {
        // The queue is emptied first, while both the Lua state and the engine under its trees are
        // still up.
        popupQueue::clear();
        luaZev::destroy();
        EngineRig::TearDown();
    }
};

TEST_F(PopupQueueScriptTest, NamesFollowTheReferenceList) {
    for (const std::string& name : support::referenceNames("popupQueue_"))
        EXPECT_EQ(run("return type(" + name + ")"), "function") << name;
    // Guards the loop above, which would pass without checking a thing if the reference list came
    // back empty.
    EXPECT_EQ(support::referenceNames("popupQueue_").size(), 5u);
}

TEST_F(PopupQueueScriptTest, AnExistingNameKeepsItsPlaceAndOldHandlesGoInvalid) {
    // The second 'reward' replaces the info at index 0 and does not append, so the size is 2 and
    // 'message' stays at index 1. Index 2 is past the end and gives an empty key, seen as the gap
    // between two commas. The variables first and read are globals so that the later chunks can
    // still reach them.
    EXPECT_EQ(run("local function info(v) local d = plist_createNewDict() d:addInt('v', v) return d end\n"
                  "first = info(1)\n"
                  "popupQueue_add('reward', first)\n"
                  "popupQueue_add('message', info(2))\n"
                  "read = popupQueue_infoAt(0)\n"
                  "popupQueue_add('reward', info(3))\n"
                  "return popupQueue_size(), popupQueue_keyAt(0), popupQueue_keyAt(1), popupQueue_keyAt(2), "
                  "popupQueue_infoAt(0):getElem('v'):getInt(), popupQueue_infoAt(5):isValid()"),
              "2,reward,message,,3,false");
    // Reading a number through an invalid handle gives 0 and raises no script error.
    EXPECT_EQ(run("return first:isValid(), read:isValid(), first:getElem('v'):getInt()"), "false,false,0")
        << "the handed-over tree and the one read back were both freed with the replaced entry";
    // Clearing the stale handles and collecting them must not touch the queue, which still holds
    // its two entries.
    EXPECT_EQ(run("first:clear() read:clear() collectgarbage() return popupQueue_size()"), "2");
}

TEST_F(PopupQueueScriptTest, RemovingAndBadArguments) {
    logCapture.start();
    // Only 'whole' gets in: 'child' is an inner element, and by the time of 'again' the queue
    // already owns d. Removing an unknown name or nil changes nothing, so the size before is 1.
    // Removing 'whole' then leaves 0 and invalidates both d and the handle read back from the
    // queue.
    EXPECT_EQ(run("local d = plist_createNewDict() d:addDict('inner')\n"
                  "popupQueue_add('child', d:getElem('inner'))\n"
                  "popupQueue_add('whole', d)\n"
                  "popupQueue_add('again', d)\n"
                  "read = popupQueue_infoAt(0)\n"
                  "popupQueue_remove('nothing') popupQueue_remove(nil)\n"
                  "local before = popupQueue_size()\n"
                  "popupQueue_remove('whole')\n"
                  "return before, popupQueue_size(), read:isValid(), d:isValid()"),
              "1,0,false,false");
    EXPECT_NE(logCapture.take().find("only the root of a tree the scripts made or loaded can be queued"),
              std::string::npos);
}

}  // namespace

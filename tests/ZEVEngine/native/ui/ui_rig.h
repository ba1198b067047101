#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "tests/support/gl/sprite_scene.h"

namespace ui_test {

// One property event as a listener received it; click is the onButtonClicked that followed event 1.
struct Received {
    std::string path;
    uint32_t type;
    uint32_t id;
    int64_t param;
    bool operator==(const Received&) const = default;
};

class RecordingListener final : public UIElement::Listener {
public:
    bool onButtonClicked(UIElement*, const char* path) override {
        clicks.push_back(path);
        return answer;
    }
    bool onCustomPropEvent(UIElement*, const char* path, uint32_t type, uint32_t id, int64_t param) override {
        events.push_back({path, type, id, param});
        if (onEvent) onEvent(id);
        return answer;
    }
    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        for (const Received& r : events) out.push_back(r.id);
        return out;
    }

    std::vector<Received> events;
    std::vector<std::string> clicks;
    bool answer = false;
    std::function<void(uint32_t)> onEvent;
};

// A touch of one finger from (px, py) to (x, y).
inline TouchEvent touchAt(int32_t kind, float x, float y, float px, float py) {
    TouchEvent touch{};
    touch.kind = kind;
    touch.numChanged = 1;
    touch.changedPoints[0] = {x, y};
    touch.changedPrevPoints[0] = {px, py};
    touch.numAll = 1;
    touch.allPoints[0] = {x, y};
    touch.allPrevPoints[0] = {px, py};
    return touch;
}
inline TouchEvent touchAt(int32_t kind, float x, float y) { return touchAt(kind, x, y, x, y); }

// The element tree on a 200 × 100 GL screen with queue 0.
class UiRig : public support::SpriteRig {
protected:
    UiRig() : SpriteRig(200, 100, "vary::createQueue") {}
    void SetUp() override {
        SpriteRig::SetUp();
        UIElement::init();
        screen = UIElement::getScreen();
        ASSERT_NE(screen, nullptr);
        screen->setSize(Vec2(200.0f, 100.0f));
    }
    void TearDown() override {
        UIElement::shutdown();
        SpriteRig::TearDown();
    }
    UIElement* child(UIElement* parent, const char* name, Vec2 position, Vec2 size, int32_t layer = 0) {
        UIElement* elem = UIElement::createChild(name, parent, layer, true);
        elem->setPosition(position, true);
        elem->setSize(size);
        return elem;
    }

    // Exactly one assertion was raised since the last check, and its text holds the given one.
    void expectAssert(const char* text) {
        const Texts raised = asserts.take();
        ASSERT_EQ(raised.size(), 1u) << text;
        EXPECT_THAT(raised[0], ::testing::HasSubstr(text));
    }

    UIElement* screen = nullptr;
};

}  // namespace ui_test

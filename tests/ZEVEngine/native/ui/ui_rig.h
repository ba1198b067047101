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
#include "ZEVEngine/native/graphics/Material.h"
#include "ZEVEngine/native/graphics/render/Texture.h"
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
        for (Material* m : mMadeMaterials) m->release();
        for (Texture* t : mMadeTextures) t->release();
        SpriteRig::TearDown();
    }
    // A registered material over a width × height texture made of vertical stripes of the given colours
    // (0xRRGGBBAA, left to right, equally wide); kept until tear-down.
    Material* stripes(const char* name, int32_t width, int32_t height, const std::vector<uint32_t>& rgba) {
        Texture* texture = Texture::create(tfRGBA8888, uint32_t(width), uint32_t(height), 0, name);
        std::vector<uint32_t> texels(size_t(width * height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t c = rgba[size_t(x) * rgba.size() / size_t(width)];
                // little-endian RGBA words: red in the low byte
                texels[size_t(y * width + x)] = (c >> 24) | ((c >> 8) & 0xff00) | ((c << 8) & 0xff0000) | (c << 24);
            }
        texture->updateSubImage(0, 0, uint32_t(width), uint32_t(height), texels.data());
        mMadeTextures.push_back(texture);
        Material* material = Material::create(texture, name);
        // The texture may be larger (rounded up to powers of two); the material covers the stripes only.
        material->setUV(0.0f, 0.0f, float(width) / float(texture->getWidth()), float(height) / float(texture->getHeight()));
        mMadeMaterials.push_back(material);
        return material;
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

private:
    std::vector<Material*> mMadeMaterials;
    std::vector<Texture*> mMadeTextures;
};

}  // namespace ui_test

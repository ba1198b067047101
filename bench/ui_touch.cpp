// A touch through a full pool of 4,096 interface elements (the screen, 63 panels of 64 leaves, each leaf with a
// touch wall) that no element takes, so every element and property is visited, next to a plain recursive walk over
// the same rectangles doing the same tests. vs_plain_walk is the ratio of the times per touch; allocs_per_touch
// counts operator new during the counted touches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/support/allocations.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPTouchWall.h"

namespace {

constexpr int32_t kPanels = 63;
constexpr int32_t kLeaves = 64;

struct PlainNode {
    float x, y, w, h;
    bool visible = true;
    std::vector<PlainNode> children;
};

bool plainTouch(const PlainNode& node, float px, float py) {
    if (!node.visible) return false;
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        if (plainTouch(*it, px, py)) return true;
    return node.children.empty() && px >= node.x && px < node.x + node.w && py >= node.y && py < node.y + node.h;
}

void BM_TouchThroughFullPool(benchmark::State& state) {
    vary::init();
    vary::createQueue(app::kAppQueue, app::kAppQueueDesc);
    event::init();
    UIElement::init();
    UIElement* screen = UIElement::getScreen();
    PlainNode plain{0, 0, 1024, 768, true, {}};
    for (int32_t p = 0; p < kPanels; ++p) {
        UIElement* panel = UIElement::createChild("panel", screen, p, true);
        panel->setSize(Vec2(1024, 768));
        PlainNode& plainPanel = plain.children.emplace_back(PlainNode{0, 0, 1024, 768, true, {}});
        for (int32_t l = 0; l < kLeaves; ++l) {
            UIElement* leaf = UIElement::createChild("leaf", panel, l, true);
            leaf->setPosition(Vec2(float(l * 16), float(p * 12)), true);
            leaf->setSize(Vec2(10, 8));
            leaf->getOrAddProp<UIPTouchWall>();
            plainPanel.children.push_back(PlainNode{float(l * 16), float(p * 12), 10, 8, true, {}});
        }
    }
    TouchEvent touch{};
    touch.kind = TouchEvent::kBegan;
    touch.numChanged = 1;
    touch.changedPoints[0] = {1020.0f, 766.0f};  // inside no leaf

    constexpr int kPlainRounds = 2000;
    const auto plainStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kPlainRounds; ++i) {
        benchmark::DoNotOptimize(plainTouch(plain, touch.changedPoints[0].x, touch.changedPoints[0].y));
        benchmark::ClobberMemory();
    }
    const double plainSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - plainStart).count() / kPlainRounds;

    bench_support::allocations::reset();
    bench_support::allocations::countOnThisThread(true);
    int64_t touches = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(UIElement::processTouch(screen, touch));
        ++touches;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / touches;
    bench_support::allocations::countOnThisThread(false);
    state.counters["vs_plain_walk"] = seconds / plainSeconds;
    state.counters["allocs_per_touch"] = double(bench_support::allocations::total()) / double(touches);
    state.counters["elements"] = double(UIElement::pool().numUsed());

    UIElement::shutdown();
    event::shutdown();
    vary::destroyQueue(app::kAppQueue);
    vary::shutdown();
}
BENCHMARK(BM_TouchThroughFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace

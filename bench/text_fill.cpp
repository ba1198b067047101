// The gradual text fill on a 1,023-character marked-up text whose cut word wraps (three renders), next to three
// UIPText::fillText calls of the same texts in the same run: "vs_fill_text" is the fill's time divided by theirs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/Vary.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/tools/tools.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "ZEVEngine/native/ui/elems/props/UIPText.h"
#include "sources/tools/rich_text.h"
#include "tests/support/gl/gl_rig.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr float kWidth = 400.0f;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Words of five letters, every third one coloured, cut to 1,023 characters.
std::string markedUpText() {
    std::string text;
    for (int i = 0; text.size() < 1100; ++i) text += i % 3 == 0 ? "<clr:ff0000ff>abcde</clr> " : "abcde ";
    return text.substr(0, rich_text::kMaxChars);
}

std::vector<uint32_t> codePoints(const std::string& utf8) {
    const std::wstring& wide = utf8ToWstring(utf8);
    std::vector<uint32_t> out(wide.begin(), wide.end());
    out.push_back(0);
    return out;
}

void BM_FillTextVsThreeRenders(benchmark::State& state) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("zev_bench_text_fill_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "fonts");
    std::filesystem::copy_file(kFont, data / "fonts" / "mono.ttf", std::filesystem::copy_options::overwrite_existing);
    EngineInitParams params;
    setDefaultInitParams(params);
    std::snprintf(params.dataPath, sizeof(params.dataPath), "%s", data.c_str());
    app::storeInitParams(params);
    plist::init();
    file::init();
    vary::init();
    {
        support::GlRig rig(512, 512);
        if (!rig.ok()) {
            state.SkipWithError("no GL context");
        } else {
            zev_freetype::init();
            zev_freetype::loadFont("mono", "fonts/mono.ttf");
            UIElement::init();
            UIElement* element = UIElement::createChild("fill", UIElement::getScreen(), 0, true);
            element->setSize(Vec2(kWidth, 10));
            UIPText* text = element->getOrAddProp<UIPText>();
            text->setup("", "mono", 16, 0xFFFFFFFF, {kWidth, 2048}, UIPText::cmParentFit, false, false);

            const std::string full = markedUpText();
            const std::vector<uint32_t> all = codePoints(full);
            const int32_t length = int32_t(all.size()) - 1;
            const int32_t count = rich_text::visibleLength(full.c_str());
            // The first cut inside a word that wraps once finished: the fill then renders three times.
            std::vector<uint32_t> texts[3];
            int32_t visible = 300;
            for (; visible < count; ++visible) {
                const int32_t cut = rich_text::positionOfVisible(all.data(), length, visible);
                if (all[size_t(cut - 1)] == ' ') continue;
                int32_t end = cut;
                while (end < length && all[size_t(end)] != ' ') ++end;
                texts[0].assign(all.begin(), all.begin() + end);
                texts[1].assign(all.begin(), all.begin() + cut);
                for (std::vector<uint32_t>* t : {&texts[0], &texts[1]}) t->push_back(0);
                text->fillText(texts[0].data());
                const float wordHeight = element->getSize().y;
                text->fillText(texts[1].data());
                if (wordHeight <= element->getSize().y) continue;
                texts[2] = texts[1];
                for (int32_t i = cut - 1; i > 0; --i)
                    if (texts[2][size_t(i)] == ' ') {
                        texts[2][size_t(i)] = '\n';
                        break;
                    }
                break;
            }
            const float progress = (float(visible) + 0.5f) / float(count);

            double fill = 0.0, renders = 0.0;
            for (auto _ : state) {
                const Clock::time_point start = Clock::now();
                rich_text::fillText(element, full.c_str(), progress, count);
                fill += secondsSince(start);
                const Clock::time_point again = Clock::now();
                for (const std::vector<uint32_t>& t : texts) text->fillText(t.data());
                renders += secondsSince(again);
            }
            state.counters["fill_ms"] = fill / double(state.iterations()) * 1e3;
            state.counters["three_renders_ms"] = renders / double(state.iterations()) * 1e3;
            state.counters["vs_fill_text"] = fill / renders;
            UIElement::shutdown();
            zev_freetype::shutdown();
        }
    }
    vary::shutdown();
    file::shutdown();
    plist::shutdown();
    std::filesystem::remove_all(data);
}

BENCHMARK(BM_FillTextVsThreeRenders)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

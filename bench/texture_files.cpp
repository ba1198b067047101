// Texture files and text: 1024 x 1024 WebP and PNG images loaded through TextureLoader::loadFile next to libwebp and
// libpng decoding the same files directly (`vs_libwebp`, `vs_libpng` = ours / theirs, goal at most 1.1); a texture
// cache hit next to decoding the WebP file (`speedup` = decode / hit, goal at least 5); a 300-character paragraph
// rendered with a warm glyph cache next to a cold one (`speedup` = cold / warm).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZEVEngine/native/common/config.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/graphics/TextureLoader.h"
#include "ZEVEngine/native/graphics/text/details/GlyphInfo.h"
#include "ZEVEngine/native/graphics/text/zev_freetype.h"
#include "ZEVEngine/native/graphics/texture_cache.h"
#include "tests/support/texture_files/texture_files.h"

namespace {

constexpr uint32_t kSide = 1024;

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void spit(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

template <size_t N>
void setPath(char (&field)[N], const std::filesystem::path& path) {
    std::snprintf(field, N, "%s", path.c_str());
}

// A picture with smooth gradients, edges and noise, as textures have.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
            p[0] = uint8_t(x / 4 + (seed >> 28));
            p[1] = uint8_t(y / 4 + ((x / 64 + y / 64) % 2) * 64);
            p[2] = uint8_t((x ^ y) & 0xFF);
            p[3] = uint8_t(x < 512 ? 255 : 128 + (seed >> 29));
        }
    }
    return rgba;
}

// Storage roots, the engine modules the loader and the text renderer use, and the fixture files.
struct Engine {
    std::filesystem::path root;

    Engine() {
        root = std::filesystem::temp_directory_path() / ("zev_bench_textures_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        const std::vector<uint8_t> rgba = picture();
        uint8_t* webp = nullptr;
        const size_t webpSize = WebPEncodeRGBA(rgba.data(), kSide, kSide, kSide * 4, 85.0f, &webp);
        spit(root / "data/t/photo.webp", std::string(reinterpret_cast<const char*>(webp), webpSize));
        WebPFree(webp);
        spit(root / "data/t/photo.png", texture_files::png(kSide, kSide, PNG_COLOR_TYPE_RGB_ALPHA, rgba));
        spit(root / "data/fonts/sans.ttf", slurp("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        spit(root / "data/configs/config.plist",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>texture_cache</key><dict>"
             "<key>enabled</key><true/><key>min_storage_space_mb</key><integer>0</integer></dict></dict></plist>\n");
        std::filesystem::create_directories(root / "persistent");
        EngineInitParams params;
        setDefaultInitParams(params);
        setPath(params.dataPath, root / "data");
        setPath(params.persistentStoragePath, root / "persistent");
        setPath(params.documentsPath, root / "persistent");
        setPath(params.cachePath, root / "persistent");
        app::storeInitParams(params);
        event::init();
        plist::init();
        file::init();
        zev_freetype::init();
        config::init();
        texture_cache::init();
        TextureLoader::init();
        zev_freetype::loadFont("sans", "fonts/sans.ttf");
    }
    ~Engine() {
        TextureLoader::shutdown();
        texture_cache::shutdown();
        config::shutdown();
        zev_freetype::shutdown();
        file::shutdown();
        plist::shutdown();
        event::shutdown();
        std::filesystem::remove_all(root);
    }
    std::string path(const char* relative) const { return (root / "data" / relative).string(); }
};

Engine& engine() {
    static Engine e;
    return e;
}

double secondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole lookup: file read, decoding, the loader's release.
bool loadThroughLoader(const char* name) {
    TextureLoader* loader = TextureLoader::loadFile(name, "t", file::stData);
    const bool ok = loader && loader->getError() == tleOK;
    if (loader) loader->release();
    return ok;
}

bool decodeWebpDirectly(const std::string& path) {
    const std::string bytes = slurp(path);
    int width = 0;
    int height = 0;
    uint8_t* pixels = WebPDecodeRGBA(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &width, &height);
    WebPFree(pixels);
    return pixels != nullptr;
}

bool decodePngDirectly(const std::string& path) {
    const std::string bytes = slurp(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Ours against theirs, alternating, so that both see the same machine load.
template <typename Ours, typename Theirs>
void compare(benchmark::State& state, Ours ours, Theirs theirs, const char* counter) {
    double oursSeconds = 0;
    double theirsSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!ours()) state.SkipWithError("ours failed");
        oursSeconds += secondsOf(start);
        start = std::chrono::steady_clock::now();
        if (!theirs()) state.SkipWithError("theirs failed");
        theirsSeconds += secondsOf(start);
    }
    state.counters[counter] = oursSeconds / theirsSeconds;
}

// Turns the texture cache on or off as a configuration update does.
void setCacheEnabled(bool enabled) {
    plist::Elem settings = plist::Elem(config::get(ctConfig)).getElem("texture_cache");
    settings.removeElem("enabled");
    settings.addBool("enabled", enabled);
    uint64_t mask = 1;
    event::fire(EVENT_CONFIGS_UPDATED, &mask);
}

void BM_WebpThroughLoaderVsLibwebp(benchmark::State& state) {
    Engine& e = engine();
    // Without the cache every load decodes.
    setCacheEnabled(false);
    compare(state, [] { return loadThroughLoader("photo.webp"); },
            [&e] { return decodeWebpDirectly(e.path("t/photo.webp")); }, "vs_libwebp");
    setCacheEnabled(true);
}
BENCHMARK(BM_WebpThroughLoaderVsLibwebp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngThroughLoaderVsLibpng(benchmark::State& state) {
    Engine& e = engine();
    compare(state, [] { return loadThroughLoader("photo.png"); }, [&e] { return decodePngDirectly(e.path("t/photo.png")); },
            "vs_libpng");
}
BENCHMARK(BM_PngThroughLoaderVsLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TextureCacheHitVsDecoding(benchmark::State& state) {
    engine();
    texture_cache::clear();
    if (!loadThroughLoader("photo.webp")) state.SkipWithError("no first load");
    double hitSeconds = 0;
    double decodeSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        loadThroughLoader("photo.webp");
        hitSeconds += secondsOf(start);
        start = std::chrono::steady_clock::now();
        texture_cache::remove(file::stData, "t/photo.webp");
        loadThroughLoader("photo.webp");
        decodeSeconds += secondsOf(start);
    }
    state.counters["speedup"] = decodeSeconds / hitSeconds;
}
BENCHMARK(BM_TextureCacheHitVsDecoding)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string kParagraph =
    "The star base wakes at dawn: drones leave the pads, the titan mines hum, and the towers turn toward the "
    "border where the raiders gathered last night. Commanders read the reports, count the energy in the storage, "
    "and decide which research comes next. The academy trains heroes while the shield holds. Attack at dusk!!";

bool renderParagraph(std::vector<uint8_t>& buffer) {
    TextRenderParams params;
    params.text = kParagraph.c_str();
    params.fontName = "sans";
    params.fontSize = 18;
    params.maxWidth = 400;
    TextRenderResult result;
    const bool ok = zev_freetype::renderText(params, buffer.data(), uint32_t(buffer.size()), result);
    if (ok && result.pixels != buffer.data()) zev_free(result.pixels);
    return ok;
}

void BM_ParagraphWarmVsColdGlyphCache(benchmark::State& state) {
    engine();
    std::vector<uint8_t> buffer(0x80000);
    double warmSeconds = 0;
    double coldSeconds = 0;
    for (auto _ : state) {
        glyph_cache::shutdown();
        auto start = std::chrono::steady_clock::now();
        if (!renderParagraph(buffer)) state.SkipWithError("render failed");
        coldSeconds += secondsOf(start);
        start = std::chrono::steady_clock::now();
        renderParagraph(buffer);
        warmSeconds += secondsOf(start);
    }
    state.counters["speedup"] = coldSeconds / warmSeconds;
    state.counters["warm_us"] = warmSeconds / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_ParagraphWarmVsColdGlyphCache)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

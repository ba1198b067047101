// Whole-file decoding of a 3-minute 44.1 kHz stereo IMA ADPCM file (made with sox) in million samples per
// second, next to sox decoding the same file to 16-bit PCM (`vs_sox` = ours / sox, goal at least 1.0) and to no
// output at all; and the allocations a stream of the same file makes per block once it runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ZEVEngine/native/core/file.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/media/sound/SoundLoader.h"

// Every heap allocation of the program passes here, so the stream's steady state can be counted.
extern "C" void* __libc_malloc(size_t size);
namespace {
// Relaxed counting is enough, because only the total matters and no other data is published
// through it.
std::atomic<uint64_t> gMallocs{0};
}
// Takes the place of the C library's malloc for the whole program and forwards to it. Nothing in
// here may allocate through malloc, or the call would recurse without end.
extern "C" void* malloc(size_t size) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace {

struct Fixture {
    std::filesystem::path folder;
    std::string ima;  // the file's bytes
    double samples = 0;  // decoded samples, all channels
    double soxSeconds = 0;
    double soxNullSeconds = 0;

    Fixture() {
        // The process id keeps runs going on at the same time out of each other's folders, which
        // the destructor deletes whole.
        folder = std::filesystem::temp_directory_path() / ("zev_bench_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string dir = folder.string() + "/";
        // 180 s at 44,100 Hz in two channels gives 15,876,000 samples.
        run("sox -n -r 44100 -c 2 -b 16 -e signed " + dir + "src.wav synth 180 sine 440 sine 660 synth 180 "
            "pinknoise mix gain -6");
        run("sox " + dir + "src.wav -e ima-adpcm " + dir + "ima.wav");
        std::ifstream in(dir + "ima.wav", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ima = bytes.str();
        // Times the whole command, so starting the shell and sox and writing out.wav count too.
        soxSeconds = best("sox " + dir + "ima.wav -e signed -b 16 " + dir + "out.wav");
        soxNullSeconds = best("sox " + dir + "ima.wav -n");
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    static void run(const std::string& command) {
        // A failed command, such as when sox is not installed, ends the program instead of leaving
        // figures without a reference.
        if (std::system((command + " 2>/dev/null").c_str()) != 0) std::abort();
    }
    // The fastest of three timed runs.
    static double best(const std::string& command) {
        double fastest = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            run(command);
            fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return fastest;
    }
};

Fixture& fixture() {
    // Built on first use and shared by both benchmarks, so the slow sox runs happen once, outside
    // the timed loops.
    static Fixture f;
    return f;
}

void BM_WholeFileImaAdpcmDecode(benchmark::State& state) {
    Fixture& f = fixture();
    SoundLoader::init();
    double decodeSeconds = 0;
    uint64_t decoded = 0;
    for (auto _ : state) {
        // Each iteration hands the loader a fresh zev_malloc buffer, which is not freed here; the
        // fixture's bytes stay intact for the next one.
        auto* copy = static_cast<uint8_t*>(zev_malloc(uint32_t(f.ima.size())));
        std::memcpy(copy, f.ima.data(), f.ima.size());
        SoundLoader* loader = SoundLoader::createLoader(SoundLoader::ltWAV);
        // Only setData is timed; the copy, the loader's creation and its release stay out.
        const auto start = std::chrono::steady_clock::now();
        if (!loader->setData(copy, uint32_t(f.ima.size()))) state.SkipWithError("decode failed");
        decodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Two bytes per 16-bit sample, both channels counted; read before release, while the
        // loader is still held.
        decoded = loader->getCurrentSize() / 2;
        benchmark::DoNotOptimize(loader->getCurrentData());
        loader->release();
    }
    // Every iteration decodes the same bytes, so the last count stands for all: 15,876,000 samples
    // at 0.1 s each would give 158.76.
    const double ours = double(decoded) * state.iterations() / decodeSeconds / 1e6;
    const double sox = double(decoded) / f.soxSeconds / 1e6;
    state.counters["Msamples_per_s"] = ours;
    state.counters["sox_Msamples_per_s"] = sox;
    state.counters["sox_null_Msamples_per_s"] = double(decoded) / f.soxNullSeconds / 1e6;
    state.counters["vs_sox"] = ours / sox;
    // Halved for the two channels; a full decode shows about 180, so a short one stands out.
    state.counters["decoded_seconds"] = double(decoded) / 2 / 44100;
    SoundLoader::shutdown();
}
BENCHMARK(BM_WholeFileImaAdpcmDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StreamedImaAdpcmBlocks(benchmark::State& state) {
    Fixture& f = fixture();
    SoundLoader::init();
    file::init();
    const std::string path = (f.folder / "ima.wav").string();
    uint64_t blocks = 0;
    uint64_t steadyMallocs = 0;
    for (auto _ : state) {
        SoundLoader* loader = SoundLoader::loadFile(path.c_str(), file::stNone, true);
        if (!loader || loader->getError() != SoundLoader::eNoError || !loader->isStreaming()) {
            state.SkipWithError("stream failed");
            break;
        }
        // The first block is taken before the counter is read, keeping start-up allocations out of
        // the steady figure.
        loader->nextBlock();
        const uint64_t before = gMallocs.load();
        uint64_t count = 0;
        // The cap ends the loop even if the stream never runs out.
        while (loader->nextBlock() && count < 100000) {
            benchmark::DoNotOptimize(loader->getCurrentData());
            ++count;
        }
        // Read before release, so teardown is not counted.
        steadyMallocs += gMallocs.load() - before;
        blocks += count;
        loader->release();
    }
    state.counters["blocks"] = double(blocks) / state.iterations();
    // Without blocks the result is 0 rather than a division by zero.
    state.counters["allocs_per_block"] = blocks ? double(steadyMallocs) / double(blocks) : 0.0;
    file::shutdown();
    SoundLoader::shutdown();
}
BENCHMARK(BM_StreamedImaAdpcmBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Reading and writing a property list of about 5 MB in both forms, with libplist's parser of the same
// tree as the reference (its XML parse of our XML text, its binary parse of its own binary form).
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/core/prerequisites.h"

namespace {

using plist::Elem;

// Times one generated tree through the engine's plist reader and writer, with libplist's parser as
// the yardstick. The first call of documents() starts the plist module, builds the tree, saves it
// in both forms and lets libplist turn the XML into its own binary form. Later calls reuse those
// strings, so none of that cost enters a timed loop. Read benchmarks parse and free a tree per
// iteration, while write benchmarks parse once and then save the same tree repeatedly.
constexpr int kDictionaries = 7500;

// 7,500 dictionaries of 8 keys: every value type, a nested array and a nested dictionary.
plist::Element* makeTree() {
    // The caller gets this array as a raw pointer and has to pass it to releaseElement.
    Elem root = plist::createElement(plist::tArray, nullptr, nullptr);
    std::string description;
    for (int i = 0; i < 10; ++i) description += "word" + std::to_string(i) + " ";
    uint8_t payload[150];
    // The cast wraps modulo 256: i = 37 gives 259, stored as 3. Since 7 is odd, no value repeats
    // within the 150 bytes.
    for (int i = 0; i < 150; ++i) payload[i] = static_cast<uint8_t>(i * 7);
    for (int i = 0; i < kDictionaries; ++i) {
        Elem dict = root.addDict(nullptr);
        dict.addInt("id", i * 31);
        dict.addBool("enabled", i % 2 == 0);
        dict.addFloat("ratio", i * 0.125f);
        dict.addString("name", ("building_" + std::to_string(i) + "_of_the_star_base").c_str());
        // The shared part is 60 characters, and the appended index makes each dictionary's text
        // different.
        dict.addString("description", (description + std::to_string(i)).c_str());
        auto* data = static_cast<plist::Data*>(plist::createElement(plist::tData, "payload", nullptr));
        data->setData(payload, sizeof(payload));
        // The data element already carries its key, so it is appended through the Array interface
        // that the dictionary is cast to.
        static_cast<plist::Array*>(dict.get())->add(data);
        Elem tags = dict.addArray("tags");
        // Array members have no key, hence the null names.
        tags.addInt(nullptr, i);
        tags.addString(nullptr, "tag");
        tags.addFloat(nullptr, 2.5f);
        Elem props = dict.addDict("props");
        props.addBool("visible", true);
        props.addString("owner", "player");
    }
    return root.get();
}

struct Documents {
    std::string xml;
    std::string binary;
    std::string libplistBinary;

    Documents() {
        plist::init();
        plist::Element* tree = makeTree();
        xml = save(tree, false);
        binary = save(tree, true);
        // The strings hold their own copies, so the tree can go before libplist starts.
        plist::releaseElement(tree);
        plist_t reference = nullptr;
        plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &reference);
        char* bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(reference, &bytes, &length);
        // The length is passed explicitly because binary data may contain zero bytes, which would
        // end a C string early.
        libplistBinary.assign(bytes, length);
        plist_to_bin_free(bytes);
        plist_free(reference);
    }

    // Copies the buffer into a string and frees it with zev_free, so callers never own engine
    // memory.
    static std::string save(const plist::Element* tree, bool binary) {
        uint32_t length = 0;
        uint8_t* bytes = plist::saveToMemory(tree, binary, &length);
        std::string result(reinterpret_cast<char*>(bytes), length);
        zev_free(bytes);
        return result;
    }
};

// The local static is built on the first call and lives until the program exits, so returned
// references stay valid.
const Documents& documents() {
    static const Documents docs;
    return docs;
}

// Releasing the tree is inside the loop, so the time covers parsing and teardown together.
void readOurs(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        plist::Element* root = plist::loadFromMemory(bytes.c_str(), static_cast<uint32_t>(bytes.size()), nullptr);
        if (!root) state.SkipWithError("load failed");
        plist::releaseElement(root);
    }
    // Widened before multiplying: at 5 MB a pass, about 430 iterations already exceed a 32-bit
    // int.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["document_bytes"] = static_cast<double>(bytes.size());
}

void writeOurs(benchmark::State& state, bool binary) {
    // The source has the same form as the output, and parsing it stays outside the timing.
    const std::string& source = binary ? documents().binary : documents().xml;
    plist::Element* root = plist::loadFromMemory(source.c_str(), static_cast<uint32_t>(source.size()), nullptr);
    uint32_t length = 0;
    for (auto _ : state) {
        uint8_t* bytes = plist::saveToMemory(root, binary, &length);
        benchmark::DoNotOptimize(bytes);
        zev_free(bytes);
    }
    plist::releaseElement(root);
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}

void BM_PlistXmlRead(benchmark::State& state) { readOurs(state, documents().xml); }
void BM_PlistBinaryRead(benchmark::State& state) { readOurs(state, documents().binary); }
void BM_PlistXmlWrite(benchmark::State& state) { writeOurs(state, false); }
void BM_PlistBinaryWrite(benchmark::State& state) { writeOurs(state, true); }

void BM_LibplistXmlRead(benchmark::State& state) {
    const std::string& xml = documents().xml;
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        if (!root) state.SkipWithError("libplist load failed");
        plist_free(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(xml.size()));
}

// This input is libplist's own encoding, so its throughput is computed from that string's size,
// not from the engine's binary.
void BM_LibplistBinaryRead(benchmark::State& state) {
    const std::string& binary = documents().libplistBinary;
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_bin(binary.data(), static_cast<uint32_t>(binary.size()), &root);
        if (!root) state.SkipWithError("libplist load failed");
        plist_free(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(binary.size()));
}

}  // namespace

BENCHMARK(BM_PlistXmlRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibplistXmlRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlistBinaryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibplistBinaryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlistXmlWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlistBinaryWrite)->Unit(benchmark::kMillisecond);

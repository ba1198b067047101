#pragma once

#include <cstdint>

// Frame-rate line and per-frame timing of named code sections, listed as a table under it.

// One timed section; made once per section (usually a static object) with a unique name.
class ProfilerNode {
public:
    explicit ProfilerNode(const char* name);
    ~ProfilerNode();
    ProfilerNode(const ProfilerNode&) = delete;
    ProfilerNode& operator=(const ProfilerNode&) = delete;

    const char* name;
    double totalMs = 0.0;  // in the current frame
    int32_t calls = 0;     // in the current frame
    ProfilerNode* parent = nullptr;
};

// Times its node for its lifetime; timing runs only inside the root node's sample.
class ProfilerSample {
public:
    explicit ProfilerSample(ProfilerNode& node);
    ~ProfilerSample();
    ProfilerSample(const ProfilerSample&) = delete;
    ProfilerSample& operator=(const ProfilerSample&) = delete;

private:
    ProfilerNode& mNode;
    uint64_t mStartTicks = 0;
    bool mTimed = false;
    bool mIsRoot = false;
};

namespace profiler {

constexpr uint32_t kMaxNodes = 256;
constexpr uint32_t kMaxRows = 32;
constexpr uint32_t kMaxStats = 64;
constexpr uint32_t kTextSize = 2048;
constexpr uint32_t kFrameRateRingSize = 8;
constexpr float kRefreshSeconds = 0.5f;

// Called by the shell around each frame.
void beginFrame();
void endFrame();
// The rate the shell paces frames at (0: none), set once by the shell: the frame-rate line never shows more.
void setFrameRateCap(float framesPerSecond);

// Selects the root node; a name without a node yet is kept and tried again at each beginFrame
// (false until then). A null or empty name clears the selection.
bool setRoot(const char* name);
void setShowDetails(bool show);
void setTextPosition(float x, float y);

// The group's index, or -1 for a null, empty or already registered name or a full list.
int16_t registerStat(const char* name);
bool isStatShown(int16_t id);
// Inside a frame only: appends "<label> <value>\n" to the statistics text.
void addStat(const char* label, int32_t value);
void addStat(const char* label, float value);

// The on-screen sprites of the texts. The renderer installs them while it runs, as this module stands below
// graphics; without them the texts are only kept.
enum TextSlot : int32_t { tsMain = 0, tsStats = 1 };
struct TextSprites {
    // Removes the slot's sprite, then shows the text there with its top-left corner at (x, y) when the text is
    // not empty.
    void (*replace)(TextSlot slot, const char* text, float x, float y);
    float (*height)(TextSlot slot);  // 0 without a sprite
    void (*setVisible)(TextSlot slot, bool visible);
};
void setTextSprites(const TextSprites* sprites);

// Removes both text sprites, empties both texts, clears the root and the pending root name and forgets the frame times
// and every node's place in the tree; the registered statistic groups stay.
void shutdown();

}  // namespace profiler

#ifdef ZEV_TEST_HOOKS
namespace profiler::testing {

// Test builds only: reads the texts.
const char* getMainText();
const char* getStatsText();

}  // namespace profiler::testing
#endif

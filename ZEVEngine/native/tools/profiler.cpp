/*
 * Measures named code sections within a frame and turns the figures into on-screen text. Nodes
 * enter a shared list when constructed, and beginFrame zeroes their totals while a root is set.
 * Samples then add their time and link each node to the one open around it, and endFrame computes
 * the frame rate and, about twice a second, rebuilds the table and the main text. Nearly
 * everything shared sits in gState without locking, so calls have to come from one thread, with
 * samples closed in the reverse order of their opening.
 */
#include "ZEVEngine/native/tools/profiler.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ZEVEngine/native/core/app_lifecycle.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/simple_array.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/zev_time.h"

namespace {

using NodeList = SimpleArray<ProfilerNode*, profiler::kMaxNodes>;

// Nodes are static objects of many units, so the list must exist before the first of them is made.
NodeList& nodes() {
    // Built on first use inside a node's constructor, so it is complete before that node is and,
    // for static nodes, is destroyed after them; their destructors can still remove themselves.
    static NodeList list;
    return list;
}

struct TableRow {
    const char* name;
    int32_t calls;
    double averageMs;
    double percent;
};

// A text buffer that refuses an append leaving fewer than 2 free characters.
struct ProfilerText {
    char text[profiler::kTextSize];
    uint32_t length;

    void clear() {
        text[0] = 0;
        length = 0;
    }

    __attribute__((format(printf, 2, 3))) void append(const char* format, ...) {
        va_list args;
        va_start(args, format);
        // vsnprintf returns the length the whole text needs even when it had to cut it, so the
        // check below also catches truncation. A refused append puts the terminator back at the
        // old end, which drops the partial text.
        int res = std::vsnprintf(text + length, profiler::kTextSize - length, format, args);
        va_end(args);
        if (res >= 0 && length + static_cast<uint32_t>(res) < profiler::kTextSize - 2) {
            length += static_cast<uint32_t>(res);
        } else {
            text[length] = 0;
            __zev_assert(__FILE__, __LINE__, "res >= 0 && bufLen+res < ARR_SZ(gProfilerStr)-2");
        }
    }
};

// The shell's pacing, kept across the profiler's restarts.
float gFrameRateCap = 0.0f;

// shutdown resets all of this by assigning a fresh object, so anything that must outlive a restart
// is kept outside or copied back.
struct ProfilerState {
    ProfilerNode* root = nullptr;
    SimpleString<64> pendingRoot;
    // Node of the innermost open sample; it becomes the parent of the next one opened.
    ProfilerNode* current = nullptr;
    bool active = false;
    bool inFrame = false;
    double lastFrameMs = 0.0;
    float frameRates[profiler::kFrameRateRingSize] = {};
    uint32_t nextFrameRate = 0;
    uint64_t lastEndTicks = 0;
    bool hasLastEnd = false;
    // Seconds left until the next rebuild; starting at 0 makes the first endFrame build the text.
    float refreshTimer = 0.0f;
    SimpleArray<TableRow, profiler::kMaxRows> rows;
    uint32_t selectedRow = 0;
    bool showDetails = false;
    float textX = 0.0f;
    float textY = 0.0f;
    ProfilerText mainText = {};
    ProfilerText statsText = {};
    SimpleArray<SimpleString<64>, profiler::kMaxStats> statGroups;
    SimpleString<64> selectedGroup;
};

ProfilerState gState;
const profiler::TextSprites* gTextSprites = nullptr;

// A sprite is made only for a non-empty text and while the application is active.
void showText(profiler::TextSlot slot, const ProfilerText& text, float x, float y) {
    if (!gTextSprites) return;
    // An empty text still goes through replace, which removes the old sprite.
    gTextSprites->replace(slot, app::isActive() ? text.text : "", x, y);
}

ProfilerNode* getNode(const char* name) {
    if (!name) return nullptr;
    for (ProfilerNode* node : nodes())
        if (std::strcmp(node->name, name) == 0) return node;
    return nullptr;
}

int16_t getStatId(const char* name) {
    for (uint32_t i = 0; i < gState.statGroups.size(); ++i)
        if (gState.statGroups[i] == name) return static_cast<int16_t>(i);
    return -1;
}

// Against a base of 16 ms, 4 ms in 2 calls gives an average of 2 ms and 25 percent. Zero calls or
// a zero base give 0 instead of a division by zero.
void addRow(const ProfilerNode& node, double base) {
    if (!gState.rows.canAdd()) return;
    gState.rows.add(TableRow{node.name, node.calls, node.calls > 0 ? node.totalMs / node.calls : 0.0,
                             base > 0.0 ? node.totalMs / base * 100.0 : 0.0});
}

// Row 0 is the root, measured against the whole frame; the other rows are its direct children,
// measured against the root's time. Deeper nodes are not listed, and a root without a finished
// sample leaves the table empty.
void buildTable() {
    gState.rows.clear();
    const ProfilerNode* root = gState.root;
    if (!root || root->calls == 0) return;
    addRow(*root, gState.lastFrameMs);
    for (const ProfilerNode* node : nodes())
        if (node->parent == root && node != root) addRow(*node, root->totalMs);
    // The root row was just added to an empty list, so size() - 1 cannot wrap.
    if (gState.selectedRow >= gState.rows.size()) gState.selectedRow = gState.rows.size() - 1;
}

void buildMainText() {
    float sum = 0.0f;
    for (float rate : gState.frameRates) sum += rate;
    // Slots not yet filled count as 0, so two recorded rates of 60 average 120 / 8 = 15.
    float average = sum / profiler::kFrameRateRingSize;
    // A frame that comes early after a late one is no faster pacing: the mean of the rates can pass the cap.
    if (gFrameRateCap > 0.0f) average = std::min(average, gFrameRateCap);
    gState.mainText.clear();
    gState.mainText.append("FPS %4.1f\n", average);
    if (!gState.showDetails || gState.rows.empty()) return;
    gState.mainText.append("                  name          calls     msec        %%\n");
    for (uint32_t i = 0; i < gState.rows.size(); ++i) {
        const TableRow& row = gState.rows[i];
        const char* marker = i == gState.selectedRow ? ">>" : "  ";
        const char* tag = i == 0 ? " (root)    " : "           ";
        int percent = static_cast<int>(std::lround(row.percent));
        gState.mainText.append("%2s%20s%s%4d     %4.3f     %4d\n", marker, row.name, tag, row.calls, row.averageMs,
                               percent);
    }
}

}  // namespace

// Only the pointer is stored, so the name's characters must outlive the node. The duplicate check
// comes before the add, or the node would find itself.
ProfilerNode::ProfilerNode(const char* _name) : name(_name ? _name : "") {
    ZEV_ASSERT(!getNode(_name) && "node with this name already exists!");
    nodes().add(this);
}

ProfilerNode::~ProfilerNode() {
    int32_t index = nodes().indexOf(this);
    if (index >= 0) nodes().removeAt(static_cast<uint32_t>(index));
    if (gState.root == this) gState.root = nullptr;
}

ProfilerSample::ProfilerSample(ProfilerNode& node) : mNode(node) {
    mIsRoot = &node == gState.root;
    // Set before the test below, so that the root's own sample is timed too.
    if (mIsRoot) gState.active = true;
    if (gState.active) {
        mStartTicks = zev_time::getTicks();
        mTimed = true;
    }
    // Linked even when timing is off, because the destructor restores current from it.
    node.parent = gState.current;
    gState.current = &node;
}

ProfilerSample::~ProfilerSample() {
    if (gState.active && mTimed) {
        // The time includes sections nested inside this one. The root adds its own before active
        // is cleared below.
        mNode.totalMs += zev_time::getTicksDiffMs(mStartTicks, zev_time::getTicks());
        ++mNode.calls;
    }
    if (mIsRoot) gState.active = false;
    gState.current = mNode.parent;
}

namespace profiler {

void beginFrame() {
    if (!gState.pendingRoot.empty()) setRoot(gState.pendingRoot.c_str());
    gState.inFrame = true;
    if (!gState.root) return;
    for (ProfilerNode* node : nodes()) {
        node->totalMs = 0.0;
        node->calls = 0;
    }
}

// The frame time runs from one endFrame to the next; the first call has no predecessor and gets 0.
void endFrame() {
    uint64_t now = zev_time::getTicks();
    if (!gState.hasLastEnd) gState.lastEndTicks = now;
    gState.hasLastEnd = true;
    gState.lastFrameMs = zev_time::getTicksDiffMs(gState.lastEndTicks, now);
    gState.lastEndTicks = now;
    // Skips the first call's 0 and very short frames, which would give a division by zero or huge
    // rates. A 16 ms frame stores 62.5.
    if (gState.lastFrameMs > 0.1) {
        gState.frameRates[gState.nextFrameRate] = static_cast<float>(1000.0 / gState.lastFrameMs);
        gState.nextFrameRate = (gState.nextFrameRate + 1) % kFrameRateRingSize;
    }
    gState.refreshTimer -= static_cast<float>(gState.lastFrameMs / 1000.0);
    if (gState.refreshTimer <= 0.0f) {
        // The table comes first because the main text prints its rows. They hold the figures of
        // this one frame, not an average since the last refresh.
        buildTable();
        buildMainText();
        showText(tsMain, gState.mainText, gState.textX, gState.textY);
        gState.refreshTimer = kRefreshSeconds;
    }
    // Runs after the main text was replaced, as its height decides where the statistics start.
    if (gState.showDetails && gTextSprites)
        showText(tsStats, gState.statsText, gState.textX, gState.textY + gTextSprites->height(tsMain));
    // Cleared each frame once shown, so the text holds only what addStat appended during one
    // frame.
    gState.statsText.clear();
    if (gTextSprites) gTextSprites->setVisible(tsStats, gState.showDetails);
    gState.inFrame = false;
}

bool setRoot(const char* name) {
    if (!name || !*name) {
        gState.root = nullptr;
        gState.pendingRoot.clear();
        return true;
    }
    ProfilerNode* node = getNode(name);
    // An unknown name also drops the present root, so timing stops until the new node exists.
    gState.root = node;
    if (node) {
        gState.pendingRoot.clear();
        return true;
    }
    // beginFrame passes pendingRoot's own characters, so an unchanged name is not assigned onto
    // itself.
    if (gState.pendingRoot != name) gState.pendingRoot = name;
    return false;
}

void setShowDetails(bool show) { gState.showDetails = show; }

void setTextPosition(float x, float y) {
    gState.textX = x;
    gState.textY = y;
}

int16_t registerStat(const char* name) {
    ZEV_ASSERT(name && *name && getStatId(name) == -1);
    if (!name || !*name || getStatId(name) != -1) return -1;
    if (!gState.statGroups.add(SimpleString<64>(name))) return -1;
    // The id is the position in statGroups. Groups are only appended, and shutdown keeps them, so
    // an id stays valid.
    return static_cast<int16_t>(gState.statGroups.size() - 1);
}

bool isStatShown(int16_t id) {
    if (id < 0 || static_cast<uint32_t>(id) >= gState.statGroups.size()) return false;
    return gState.statGroups[static_cast<uint32_t>(id)] == gState.selectedGroup.c_str();
}

void addStat(const char* label, int32_t value) {
    if (gState.inFrame) gState.statsText.append("%s %d\n", label ? label : "", value);
}

void addStat(const char* label, float value) {
    if (gState.inFrame) gState.statsText.append("%s %.3f\n", label ? label : "", static_cast<double>(value));
}

void setTextSprites(const TextSprites* sprites) { gTextSprites = sprites; }

// A negative rate becomes 0, which means no cap.
void setFrameRateCap(float framesPerSecond) { gFrameRateCap = std::max(0.0f, framesPerSecond); }

void shutdown() {
    if (gTextSprites) {
        gTextSprites->replace(tsMain, "", 0.0f, 0.0f);
        gTextSprites->replace(tsStats, "", 0.0f, 0.0f);
    }
    // A later start measures afresh (no node keeps its place under an earlier root); the statistic groups stay
    // with the units that registered them.
    for (ProfilerNode* node : nodes()) {
        node->parent = nullptr;
        node->totalMs = 0.0;
        node->calls = 0;
    }
    // Copied out first, since the assignment below resets the whole state. The sprites and the
    // frame-rate cap live outside it and stay set.
    auto groups = gState.statGroups;
    gState = ProfilerState{};
    gState.statGroups = groups;
}

}  // namespace profiler

#ifdef ZEV_TEST_HOOKS
namespace profiler::testing {

const char* getMainText() { return gState.mainText.text; }
const char* getStatsText() { return gState.statsText.text; }

}  // namespace profiler::testing
#endif

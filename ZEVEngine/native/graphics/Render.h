#pragma once

#include <cstdint>

// The one renderer of the engine, made for one back-end: 0 OpenGL ES 2, 1 Metal.
class Render {
public:
    virtual ~Render() = default;

    // Frame begin posts EVENT_FRAME_BEGIN; frame end hands the frame to the view.
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;

    // One frame of sprites, 3D entities and batches.
    void draw();

    void setContentScale(float scale);
    float getContentScale() const { return mContentScale; }

private:
    float mContentScale = 1.0f;
};

namespace render {

// Creates the renderer for the back-end; false for an unknown number, a second call or a back-end not built.
bool init(int32_t api);
void shutdown();
// The renderer, null before init and when it failed.
Render* getRender();

}  // namespace render

/*
 * Paints the platform's own interface over a finished RGBA frame in memory: the loading screen,
 * then the text field, then the alerts, each over what came before. drawOverlays wraps the
 * caller's pixels in a Canvas, and rectangles, pictures and rendered text all reach them through
 * its blend, which does the clipping. Loading pictures are kept in a static map without a lock, so
 * calls must not run at the same time.
 */
#include "ZEVEngine/ios/app/overlays.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "ZEVEngine/ios/app/ZEVView.h"
#include "ZEVEngine/ios/app/ZEVViewController.h"
#include "ZEVEngine/ios/app/text/platform_text.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "frameworks/UIKit/UIAlertView.h"

namespace host {

namespace {

struct Canvas {
    // The caller's pixels, not a copy: four bytes each, row by row, with y growing downwards.
    std::vector<uint8_t>& pixels;
    int32_t width;
    int32_t height;

    // Premultiplied colour over the canvas.
    void blend(int32_t x, int32_t y, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        // Clipping here lets callers draw shapes that lie partly or wholly outside the canvas.
        if (x < 0 || y < 0 || x >= width || y >= height || a == 0) return;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        // Each colour must be no larger than a, or the sum could pass 255 and wrap in the byte.
        // For r = 102, a = 128 over 200, the result is 102 + 200 * 127 / 255 = 201.
        p[0] = static_cast<uint8_t>(r + p[0] * (255 - a) / 255);
        p[1] = static_cast<uint8_t>(g + p[1] * (255 - a) / 255);
        p[2] = static_cast<uint8_t>(b + p[2] * (255 - a) / 255);
        p[3] = 255;
    }
    void fill(float x, float y, float w, float h, uint32_t rgb, float alpha) {
        // Rounds to the nearest step: 0.95 gives 242. The colour is then premultiplied for blend,
        // so 0xf2 (242) becomes 242 * 242 / 255 = 229.
        const uint32_t a = static_cast<uint32_t>(alpha * 255.0f + 0.5f);
        // Both edges are cut to whole pixels, so rectangles sharing an edge neither overlap nor
        // leave a gap: y = 10.6 with h = 5 covers rows 10 to 14.
        for (int32_t row = static_cast<int32_t>(y); row < static_cast<int32_t>(y + h); ++row) {
            for (int32_t column = static_cast<int32_t>(x); column < static_cast<int32_t>(x + w); ++column)
                blend(column, row, ((rgb >> 16) & 0xff) * a / 255, ((rgb >> 8) & 0xff) * a / 255, (rgb & 0xff) * a / 255, a);
        }
    }
    // One line or a few of text, left or centred in maxWidth.
    void text(const std::string& utf8, float x, float y, const char* font, uint32_t size, uint32_t rgb,
              int32_t maxWidth, uint8_t alignment = 0) {
        if (utf8.empty()) return;
        TextRenderParams params{};
        params.text = utf8.c_str();
        params.maxWidth = maxWidth;
        params.fontName = font;
        params.fontSize = size;
        params.color = rgb;
        params.alignment = alignment;
        TextRenderResult result{};
        if (!renderShellText(&params, nullptr, 0, &result)) return;
        const auto* bitmap = static_cast<const uint8_t*>(result.pixels);
        // A bitmap 80 wide in a maxWidth of 200 starts 60 to the right of x. Any alignment other
        // than 1 starts at x.
        const float left = alignment == 1 ? x + (maxWidth - static_cast<float>(result.bitmapWidth)) / 2.0f : x;
        for (uint32_t row = 0; row < result.bitmapHeight; ++row) {
            for (uint32_t column = 0; column < result.bitmapWidth; ++column) {
                const uint8_t* s = bitmap + (static_cast<size_t>(row) * result.bitmapWidth + column) * 4;
                blend(static_cast<int32_t>(left) + static_cast<int32_t>(column), static_cast<int32_t>(y) + static_cast<int32_t>(row),
                      s[0], s[1], s[2], s[3]);
            }
        }
        // The bitmap of a successful render belongs to this method, which must free it with the
        // engine's own call.
        zev_free(result.pixels);
    }
};

// Launch images by path, read once; an empty picture for a missing file.
struct Picture {
    // A width of 0 marks a picture that could not be read; drawLoadingScreen tests it before
    // touching the pixels.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

const Picture& launchImage(const std::string& path) {
    static std::map<std::string, Picture> cache;
    auto found = cache.find(path);
    // Failed reads are cached as well, so a missing file is not looked for again on each frame,
    // and one added later is not noticed. The returned reference stays good because a std::map
    // does not move its elements.
    if (found != cache.end()) return found->second;
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str())) {
        // The format must be set between the two reads: the first fills in the file's size, and
        // PNG_IMAGE_SIZE and the second read both depend on the format chosen.
        image.format = PNG_FORMAT_RGBA;
        picture.pixels.resize(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
            picture.width = static_cast<int32_t>(image.width);
            picture.height = static_cast<int32_t>(image.height);
        } else {
            picture.pixels.clear();
        }
    }
    return cache.emplace(path, std::move(picture)).first->second;
}

void drawLoadingScreen(const ZEVView& view, const ZEVViewController& controller, Canvas& canvas) {
    // Without an image name the loading text is not drawn either; with a name whose file cannot be
    // read, it still is.
    if (controller.getLoadingImage().empty()) return;
    const std::filesystem::path bundle = std::filesystem::path(view.getInitParams().localPath);
    const Picture& picture = launchImage((bundle / controller.getLoadingImage()).string());
    // The image view's frame is (0, 0, 1024, 768): the picture is scaled into it.
    if (picture.width > 0) {
        for (int32_t y = 0; y < std::min(canvas.height, 768); ++y) {
            for (int32_t x = 0; x < std::min(canvas.width, 1024); ++x) {
                // Takes the nearest source pixel without smoothing: in a picture 2048 wide, x =
                // 100 reads column 200.
                const uint8_t* s = &picture.pixels[(static_cast<size_t>(y * picture.height / 768) * picture.width +
                                                    x * picture.width / 1024) * 4];
                // PNG colours are not premultiplied, and blend needs them so.
                canvas.blend(x, y, s[0] * s[3] / 255, s[1] * s[3] / 255, s[2] * s[3] / 255, s[3]);
            }
        }
    }
    // The text's 204 units from 820 end at the image frame's right edge, 1024.
    if (controller.isLoadingTextShown()) canvas.text(controller.getLoadingText(), 820, 705, "Courier", 28, 0xffffff, 204);
}

void drawTextField(const ZEVView& view, const TextField& field, Canvas& canvas) {
    const TextField::Rect& frame = field.getFrame();
    if (field.getOptions().attachToKeyboard) {
        // The toolbar along the bottom, the field inside it with a white rounded look.
        const float barHeight = std::floor(frame.height + 12.0f);
        // A field 30 high gives a bar of 42; in a view 768 high the bar starts at 726 and the
        // field fills 732 to 762. The frame's own x and y are not used in this mode.
        const float barTop = static_cast<float>(view.getHeight()) - barHeight;
        canvas.fill(0, barTop, static_cast<float>(view.getWidth()), barHeight, 0xffffff, 0.6f);
        const float left = (static_cast<float>(view.getWidth()) - frame.width) / 2.0f;
        canvas.fill(left, barTop + 6, frame.width, frame.height, 0xffffff, 1.0f);
        const bool empty = field.getText().empty();
        canvas.text(field.getDisplayText(), left + 4, barTop + 8, "system", static_cast<uint32_t>(field.getFontSize()),
                    empty ? 0x999999 : 0x000000, static_cast<int32_t>(frame.width) - 8);
        return;
    }
    const bool empty = field.getText().empty();
    // Raised to at least 1 before the cast, which would turn 0.5 into 0 and has no defined result
    // for a negative size such as -2. The grey depends on getText being empty, not on the text
    // displayed.
    canvas.text(field.getDisplayText(), frame.x, frame.y, field.getFontName().c_str(),
                static_cast<uint32_t>(std::max(1.0f, field.getFontSize())), empty ? 0x999999 : field.getColor(),
                static_cast<int32_t>(frame.width), field.getOptions().alignment);
}

void drawAlert(const UIAlertView::Alert& alert, Canvas& canvas) {
    const UIAlertView::Layout layout =
        UIAlertView::layoutOf(alert, static_cast<float>(canvas.width), static_cast<float>(canvas.height));
    const UIAlertView::Rect& box = layout.box;
    // Every alert darkens the whole canvas, so with two open the first is dimmed as well: white
    // falls to 153, then to 91.
    canvas.fill(0, 0, static_cast<float>(canvas.width), static_cast<float>(canvas.height), 0x000000, 0.4f);
    canvas.fill(box.x, box.y, box.width, box.height, 0xf2f2f2, 0.95f);
    canvas.text(alert.title, box.x + 10, box.y + 12, "sans-serif", 18, 0x000000, static_cast<int32_t>(box.width) - 20, 1);
    canvas.text(alert.message, box.x + 10, box.y + 44, "sans-serif", 14, 0x000000, static_cast<int32_t>(box.width) - 20, 1);
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const UIAlertView::Rect& button = layout.buttons[i];
        // One unit narrower than its rectangle, so a strip of the box's colour stays visible at
        // the button's right.
        canvas.fill(button.x, button.y, button.width - 1, button.height, 0xe0e0e0, 1.0f);
        // Titles are matched to rectangles by index, so the layout must not hold more buttons than
        // the alert.
        canvas.text(alert.buttons[i], button.x, button.y + 10, "sans-serif", 16, 0x1a5fd0,
                    static_cast<int32_t>(button.width), 1);
    }
}

}  // namespace

void drawOverlays(const ZEVView& view, std::vector<uint8_t>& frame, int32_t width, int32_t height) {
    // blend checks coordinates against width and height only, so the buffer must match them
    // exactly; any other size is left undrawn.
    if (frame.size() != static_cast<size_t>(width) * height * 4) return;
    Canvas canvas{frame, width, height};
    if (const ZEVViewController* controller = ZEVViewController::get()) drawLoadingScreen(view, *controller, canvas);
    if (const TextField* field = view.getTextField()) drawTextField(view, *field, canvas);
    for (const UIAlertView::Alert& alert : UIAlertView::shown()) drawAlert(alert, canvas);
}

}  // namespace host

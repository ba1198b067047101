/*
 * Keeps the open alerts in one list, oldest first, and closes them by id. An alert enters through
 * show and leaves through dismiss, which both a presenter's answer and a lifted finger reach, or
 * through reset without a callback. The list and the presenter are plain globals without a lock,
 * so the calls belong on one thread, the one that runs the run loop.
 */
#include "frameworks/UIKit/UIAlertView.h"

#include <algorithm>

#include "frameworks/Foundation/FrameworkHost.h"
#include "frameworks/UIKit/RunLoop.h"

namespace UIAlertView {

namespace {

std::vector<Alert> gShown;
Presenter gPresenter;
AlertId gNextId = 1;

// Joins the names for the log: "Yes" and "No" become "Yes|No".
std::string buttonList(const std::vector<std::string>& buttons) {
    std::string list;
    for (const std::string& button : buttons) list += (list.empty() ? "" : "|") + button;
    return list;
}

}  // namespace

AlertId show(Alert alert) {
    alert.id = gNextId++;
    FW_LOG_INFO("Alert '%s': %s [%s]\n", alert.title.c_str(), alert.message.c_str(), buttonList(alert.buttons).c_str());
    gShown.push_back(alert);
    const int32_t answer = gPresenter ? gPresenter(gShown.back()) : -1;
    if (answer >= 0) {
        const AlertId id = alert.id;
        // The answer goes through the run loop, so the caller has the id before onDismiss runs. If
        // the alert was closed meanwhile, dismiss finds no such id and does nothing.
        RunLoop::main().performOnMain([id, answer] { dismiss(id, answer); }, false);
    }
    return alert.id;
}

void dismiss(AlertId id, int32_t buttonIndex) {
    auto found = std::find_if(gShown.begin(), gShown.end(), [id](const Alert& alert) { return alert.id == id; });
    if (found == gShown.end()) return;
    // The callback is moved out and the alert erased before the call, so the callback may show or
    // dismiss alerts, which changes gShown, without touching a dead element.
    std::function<void(int32_t)> onDismiss = std::move(found->onDismiss);
    gShown.erase(found);
    if (onDismiss) onDismiss(buttonIndex);
}

const std::vector<Alert>& shown() { return gShown; }

// In a 1024 by 768 view the box starts at (352, 309); two buttons are 160 wide, at x 352 and 512,
// with their top at y 419. An alert without buttons gets just the box, so no touch can close it.
Layout layoutOf(const Alert& alert, float viewWidth, float viewHeight) {
    constexpr float kWidth = 320.0f;
    constexpr float kHeight = 150.0f;
    constexpr float kButtonHeight = 40.0f;
    Layout layout;
    layout.box = {(viewWidth - kWidth) / 2.0f, (viewHeight - kHeight) / 2.0f, kWidth, kHeight};
    const size_t count = alert.buttons.size();
    for (size_t i = 0; i < count; ++i) {
        const float buttonWidth = kWidth / static_cast<float>(count);
        layout.buttons.push_back({layout.box.x + buttonWidth * static_cast<float>(i),
                                  layout.box.y + kHeight - kButtonHeight, buttonWidth, kButtonHeight});
    }
    return layout;
}

bool takeTouch(bool lifted, float x, float y, float viewWidth, float viewHeight) {
    if (gShown.empty()) return false;
    // A press or move is swallowed without effect; the button is chosen by where the finger lifts.
    if (!lifted) return true;
    const Alert& top = gShown.back();
    const Layout layout = layoutOf(top, viewWidth, viewHeight);
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        if (!layout.buttons[i].contains(x, y)) continue;
        dismiss(top.id, static_cast<int32_t>(i));
        break;
    }
    return true;
}

void setPresenter(Presenter presenter) { gPresenter = std::move(presenter); }

// Ids are not restarted, so an answer still queued for a dropped alert can't close a newer one.
void reset() {
    gShown.clear();
    gPresenter = nullptr;
}

}  // namespace UIAlertView

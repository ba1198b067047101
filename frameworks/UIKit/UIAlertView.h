#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Stand-in for the platform's alerts: the alerts on screen, closed by a button. Without a user, a presenter set by
// the shell or a test answers each new alert on the next run-loop turn; the default presenter leaves it open.
namespace UIAlertView {

using AlertId = uint64_t;

struct Alert {
    AlertId id = 0;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // Called with the button's index when the alert is dismissed.
    std::function<void(int32_t)> onDismiss;
};

// A rectangle in view points.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Where an alert stands in a view of the size: its box in the middle, its buttons side by side along the box's
// bottom.
struct Layout {
    Rect box;
    std::vector<Rect> buttons;
};
Layout layoutOf(const Alert& alert, float viewWidth, float viewHeight);

// The button index to press for a new alert, or -1 to leave it on screen.
using Presenter = std::function<int32_t(const Alert&)>;

// Shows the alert (logged); answers its id.
AlertId show(Alert alert);
// Closes the alert as if the button were pressed; unknown ids are ignored.
void dismiss(AlertId id, int32_t buttonIndex);
// The alerts on screen, oldest first.
const std::vector<Alert>& shown();
// A touch of the user while an alert is shown: the newest alert takes every touch, and a finger lifted over
// one of its buttons closes it with that button. False (nothing taken) while no alert is shown.
bool takeTouch(bool lifted, float x, float y, float viewWidth, float viewHeight);
void setPresenter(Presenter presenter);
// Closes every alert without callbacks and restores the default presenter.
void reset();

}  // namespace UIAlertView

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

// The button index to press for a new alert, or -1 to leave it on screen.
using Presenter = std::function<int32_t(const Alert&)>;

// Shows the alert (logged); answers its id.
AlertId show(Alert alert);
// Closes the alert as if the button were pressed; unknown ids are ignored.
void dismiss(AlertId id, int32_t buttonIndex);
// The alerts on screen, oldest first.
const std::vector<Alert>& shown();
void setPresenter(Presenter presenter);
// Closes every alert without callbacks and restores the default presenter.
void reset();

}  // namespace UIAlertView

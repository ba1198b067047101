#include "frameworks/UIKit/UIAlertView.h"

#include <algorithm>

#include "ZEVEngine/native/core/zev_log.h"
#include "frameworks/UIKit/RunLoop.h"

namespace UIAlertView {

namespace {

std::vector<Alert> gShown;
Presenter gPresenter;
AlertId gNextId = 1;

std::string buttonList(const std::vector<std::string>& buttons) {
    std::string list;
    for (const std::string& button : buttons) list += (list.empty() ? "" : "|") + button;
    return list;
}

}  // namespace

AlertId show(Alert alert) {
    alert.id = gNextId++;
    ZEV_LOG_INFO("Alert '%s': %s [%s]\n", alert.title.c_str(), alert.message.c_str(), buttonList(alert.buttons).c_str());
    gShown.push_back(alert);
    const int32_t answer = gPresenter ? gPresenter(gShown.back()) : -1;
    if (answer >= 0) {
        const AlertId id = alert.id;
        RunLoop::main().performOnMain([id, answer] { dismiss(id, answer); }, false);
    }
    return alert.id;
}

void dismiss(AlertId id, int32_t buttonIndex) {
    auto found = std::find_if(gShown.begin(), gShown.end(), [id](const Alert& alert) { return alert.id == id; });
    if (found == gShown.end()) return;
    std::function<void(int32_t)> onDismiss = std::move(found->onDismiss);
    gShown.erase(found);
    if (onDismiss) onDismiss(buttonIndex);
}

const std::vector<Alert>& shown() { return gShown; }

void setPresenter(Presenter presenter) { gPresenter = std::move(presenter); }

void reset() {
    gShown.clear();
    gPresenter = nullptr;
}

}  // namespace UIAlertView

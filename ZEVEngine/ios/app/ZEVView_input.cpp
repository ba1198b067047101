// Touches and the text field of the view.
#include "ZEVEngine/ios/app/ZEVView.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZEVEngine/ios/app/platform_hooks.h"
#include "ZEVEngine/ios/app/touch_input.h"
#include "ZEVEngine/native/app/app.h"
#include "ZEVEngine/native/core/engine_events.h"
#include "ZEVEngine/native/core/event.h"

namespace {

TouchEvent touchRecord(int32_t kind, const TouchSet& changed, const TouchSet& all) {
    TouchEvent event;
    host::convertTouches(changed, event);
    host::convertAllTouches(all, event);
    // Set last, so the kind holds whatever the conversions write into the record.
    event.kind = kind;
    return event;
}

}  // namespace

void ZEVView::postTouches(int32_t kind, const TouchSet& changed, const TouchSet& all) {
    app::onTouchEvent(touchRecord(kind, changed, all));
}

void ZEVView::touchesTaken(int32_t kind, const TouchSet& changed, const TouchSet& all) {
    app::admitTouchEvent(touchRecord(kind, changed, all));
}

void ZEVView::touchesOnAlert(int32_t kind, bool lifted, const TouchSet& changed, const TouchSet& all) {
    // The record is admitted even when no touch changed, so the engine's sequence stays complete;
    // a refused record never reaches the alert.
    if (!app::admitTouchEvent(touchRecord(kind, changed, all)) || changed.empty()) return;
    const std::vector<UIAlertView::Alert>& shown = UIAlertView::shown();
    if (shown.empty()) return;
    // Copied before the touch is handed on, because closing the alert removes its entry. The
    // search below relies on the list reflecting that removal.
    const UIAlertView::AlertId top = shown.back().id;
    // Only the first changed touch counts for the buttons.
    UIAlertView::takeTouch(lifted, changed[0].x, changed[0].y, static_cast<float>(mWidth), static_cast<float>(mHeight));
    const bool closed = std::none_of(shown.begin(), shown.end(), [top](const UIAlertView::Alert& alert) {
        return alert.id == top;
    });
    if (closed) app::dropTouchesInProgress();
}

void ZEVView::touchesBegan(const TouchSet& changed, const TouchSet& all) {
    // The first touch while a field is shown ends the edit and goes no further.
    if (mTextField) {
        textFieldDidEndEditing();
        return;
    }
    postTouches(TouchEvent::kBegan, changed, all);
}

void ZEVView::touchesMoved(const TouchSet& changed, const TouchSet& all) {
    postTouches(TouchEvent::kMoved, changed, all);
}

void ZEVView::touchesEnded(const TouchSet& changed, const TouchSet& all) {
    postTouches(TouchEvent::kEnded, changed, all);
}

void ZEVView::touchesCancelled(const TouchSet& changed, const TouchSet& all) {
    // A cancelled touch reaches the engine as an ended one, so no finger stays down there.
    postTouches(TouchEvent::kEnded, changed, all);
}

void ZEVView::scrollWheel(float x, float y, float dx, float dy) {
    // With a scroller's inertia one step moves a list about 60 points.
    constexpr float kPointsPerStep = 4.0f;
    TouchEvent event{};
    event.kind = TouchEvent::kWheel;
    event.wheelPoint = {x, y};
    // One step up (dy 1) gives a vertical delta of -4, one step right (dx 1) a horizontal delta of
    // 4.
    event.wheelDelta = {dx * kPointsPerStep, -dy * kPointsPerStep};
    app::onTouchEvent(event);
}

void ZEVView::backKey() {
    // While a field is shown, the back key and the arrow keys stay away from the game.
    if (mTextField) return;
    event::fire(EVENT_BACK_KEY, nullptr);
}

void ZEVView::keyChanged(bool down, int32_t keyCode) {
    if (mTextField) return;
    TouchEvent event{};
    event.kind = down ? TouchEvent::kKeyDown : TouchEvent::kKeyUp;
    event.keyCode = keyCode;
    app::onTouchEvent(event);
}

// The field must not be null. A field already shown is replaced without its listener being called.
void ZEVView::addTextField(std::unique_ptr<host::TextField> field) {
    mTextField = std::move(field);
    if (mTextField->getOptions().attachToKeyboard) {
        // The field rides in a toolbar over the keyboard, 0.6 of the view's width.
        host::TextField::Rect frame = mTextField->getFrame();
        frame.width = 0.6f * static_cast<float>(mWidth);
        mTextField->setFrame(frame);
    }
    mTextField->setFirstResponder(true);
}

bool ZEVView::removeTextField() {
    if (!mTextField) return false;
    mTextField.reset();
    return true;
}

bool ZEVView::textFieldShouldReturn() {
    // Set before the edit ends, because textFieldDidEndEditing takes the flag together with the
    // listener. The cancel button sets it to false the same way.
    host::setTextFieldReturnPressed(true);
    textFieldDidEndEditing();
    return true;
}

void ZEVView::textFieldDoneButton() {
    host::setTextFieldReturnPressed(true);
    textFieldDidEndEditing();
}

void ZEVView::textFieldCancelButton() {
    host::setTextFieldReturnPressed(false);
    textFieldDidEndEditing();
}

void ZEVView::textFieldDidEndEditing() {
    // A second end of the same edit finds no field and stops here, so the listener hears of it
    // once.
    if (!mTextField) return;
    mTextField->setFirstResponder(false);
    char text[1024] = {};
    // At most 1023 bytes, which leaves a zero byte at the end of the buffer; cutting at whole
    // characters avoids half a multi-byte one.
    const std::string cut = host::cutToWholeCharacters(mTextField->getText(), sizeof(text) - 1);
    std::memcpy(text, cut.data(), cut.size());
    // The text is already copied, so the field can go. It and the listener are both given up
    // before the callback, which may therefore open a new field.
    removeTextField();
    bool returnPressed = false;
    platform::TextFieldListener* listener = host::takeTextFieldListener(returnPressed);
    checkForContextLost();
    if (listener) listener->onEditFinished(text, returnPressed);
}

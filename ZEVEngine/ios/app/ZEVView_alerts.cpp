// The wait alert of the view.
#include "ZEVEngine/ios/app/ZEVView.h"

void ZEVView::showWaitAlert() {
    hideWaitAlert();
    UIAlertView::Alert alert;
    alert.message = "Please wait...";
    mAlert = UIAlertView::show(std::move(alert));
}

void ZEVView::hideWaitAlert() {
    if (!mAlert) return;
    // The id is cleared before the dismissal, so isWaitAlertShown already answers false while the
    // alert is being closed.
    const UIAlertView::AlertId alert = mAlert;
    mAlert = 0;
    UIAlertView::dismiss(alert, 0);
}

#include "ZEVEngine/native/core/event.h"
#include "ZEVEngine/native/lua/luaZev.h"
#include "ZEVEngine/native/lua/luaZevPrivate.h"
#include "ZEVEngine/native/ui/elems/UIElement.h"
#include "sources/gameAPI/client_services.h"
#include "sources/gameAPI/game_events.h"
#include "sources/gameAPI/game_state.h"
#include "sources/gameplay/game/game.h"
#include "sources/pages/BasePage.h"

void GUIPage::onCreate(const PageParams& params) {
    if (!luaZev::getLuaState()) luaZev::create(&client_services::onLuaError);
    BasePage::onCreate(params);
}

void GUIPage::onDestroy() {
    if (hasEnded()) return;
    BasePage::onDestroy();
    // The game's scene lives in the page's script state: it ends while the state still holds its scripts. The next
    // page starts on a fresh script state.
    game::endForTeardown();
    luaZev::destroy();
}

void GUIPage::onTouch(const TouchEvent& touch) {
    if (touchesBlocked()) return;
    const auto scope = scriptScope();
    // In the editor's placing mode every touch also reaches the map.
    const bool handled = dispatchTouch(touch) || UIElement::getCapturedInputElem();
    if (handled && !game::isEditorPrebuilderMode()) return;
    if (touch.kind == ui_touch::kHighlightOn || touch.kind == ui_touch::kHighlightOff) return;
    if (!game_state::isInited()) return;
    if (game::isEditorPrebuilderBuilding() && touch.kind == TouchEvent::kEnded) callLuaProc(mTableName, "buildingBuilt");
    callLuaProc(mTableName, "onTouchMap");
    TouchEvent copy = touch;
    event::fire(EVENT_TOUCH_MAP, &copy);
}

void GUIPage::onBack() {
    const auto scope = scriptScope();
    callLuaProc("UITools", "exit");
}

void GUIPage::onPopupClosed(const char*, const PageParams*) {
    const auto scope = scriptScope();
    if (!hasEnded()) callLuaProc(mTableName, "onCloseTopPopup");
}

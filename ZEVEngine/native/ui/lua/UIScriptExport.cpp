/*
 * Makes interface elements, their properties and the listener handle callable from Lua by
 * registering tables that pair a script name with a bound C++ function. A row binds a member
 * directly where its arguments suit the script, and goes through a small wrapper where arguments
 * are fixed or reordered or where memory has to be accounted. The wrappers that create elements,
 * add properties or render text go through luaScriptMemory, so that what a script makes is
 * counted. registerAll runs the export functions and ends with the element, whose rows hand out
 * the property classes registered before it.
 */
#include "ZEVEngine/native/ui/lua/UIScriptExport.h"

#include <cstdint>

#include "ZEVEngine/native/graphics/2d/SpriteScriptExport.h"

namespace {

// Element wrappers whose program forms take or give more than the script sees.

// An element a script makes comes from the scripts' share of the pool and holds its pool slot on the script memory
// account, and each property it gets for the script (a property stays until its element ends).
UIElement* elementCreate(const char* name, bool inScreenSpace) {
    // Creation is handed over as a lambda, so no element exists until makeForScript calls it. The
    // lambda captures the arguments by reference and is therefore good only for the length of this
    // call.
    return luaScriptMemory::makeForScript(
        UIElement::scriptShare(), "UIElement.create", [&] { return UIElement::create(name, inScreenSpace); },
        &UIElement::remove);
}
void elementRemove(UIElement* elem) { UIElement::remove(elem); }
void addListener(UIElement* elem, UIElement::Listener* listener) { elem->addListener(listener); }
void removeListener(UIElement* elem, UIElement::Listener* listener) {
    // A null listener is dropped here and does not reach the element.
    if (listener) elem->removeListener(listener);
}
// The visible lock and the input capture belong to the class, not to one element. Their rows are
// therefore static methods, and the capture functions take the element as an ordinary argument.
bool isVisibleLock() { return UIElement::isVisibleLock(); }
void setVisibleLock(bool locked) { UIElement::setVisibleLock(locked); }
void captureInputForElem(UIElement* elem) { UIElement::captureInputForElem(elem); }
UIElement* getCapturedInputElem() { return UIElement::getCapturedInputElem(); }
void resetCapturedInputFromElem(UIElement* elem) { UIElement::resetCapturedInputFromElem(elem); }
void addChild(UIElement* elem, UIElement* child) { elem->addChild(child); }
void removeChild(UIElement* elem, UIElement* child) { elem->removeChild(child); }

// Behind each property row of the element: the first call adds the property, later calls return
// the same one. A script that merely asks for a property therefore also creates it.
template <class PropType>
PropType* prop(UIElement* elem) {
    // A property that is already there was accounted for when it was added, or belongs to the
    // program, so it is returned without touching the charge.
    if (elem->hasProp<PropType>()) return elem->getOrAddProp<PropType>();
    luaScriptMemory::Charge& charge = elem->scriptMemory();
    // Only an element that already holds script memory pays for its properties; one with a charge
    // of 0 gets them free. The amount passed is the new total, not the increase: an element
    // holding 400 bytes that gets a property of 120 asks for 520. Asking before adding means that
    // a refusal returns null with the element unchanged.
    if (charge.getBytes() > 0 && !luaScriptMemory::holdForScript(charge, charge.getBytes() + sizeof(PropType),
                                                                 "UIElement property"))
        return nullptr;
    return elem->getOrAddProp<PropType>();
}

// The string in each row is the name scripts use, so renaming a C++ method leaves scripts alone
// while changing the string breaks them. A new property needs a prop row here, its own class
// export and a ZEV_LUA_CLASS entry in the header.
void exportElement() {
    // The global function and the static create method share one wrapper, so an element is
    // accounted the same way whichever of them a script calls.
    luaExportFunctions({{"UIElement_create", luaFunction<&elementCreate>}});
    luaExportClass<UIElement>({
        {"create", luaStaticMethod<UIElement, &elementCreate>},
        {"remove", luaStaticMethod<UIElement, &elementRemove>},
        {"getCharName", luaMethod<&UIElement::getCharName>},
        {"getParent", luaMethod<&UIElement::getParent>},
        {"addChild", luaMethod<&addChild>},
        {"removeChild", luaMethod<&removeChild>},
        {"removeChildren", luaMethod<&UIElement::removeChildren>},
        {"getFirstChild", luaMethod<&UIElement::getFirstChild>},
        {"getLastChild", luaMethod<&UIElement::getLastChild>},
        {"getNext", luaMethod<&UIElement::getNext>},
        {"getPrev", luaMethod<&UIElement::getPrev>},
        {"getChild", luaMethod<&UIElement::getChild>},
        {"getChildByPath", luaMethod<&UIElement::getChildByPath>},
        {"addListener", luaMethod<&addListener>},
        {"removeListener", luaMethod<&removeListener>},
        {"getPosition", luaMethod<&UIElement::getPosition>},
        {"getPositionByAnchor", luaMethod<&UIElement::getPositionByAnchor>},
        {"getPositionLT", luaMethod<&UIElement::getPositionLT>},
        {"getPositionCenter", luaMethod<&UIElement::getPositionCenter>},
        {"setPosition", luaMethod<&UIElement::setPosition>},
        {"getGlobalPositionByAnchor", luaMethod<&UIElement::getGlobalPositionByAnchor>},
        {"getGlobalPositionLT", luaMethod<&UIElement::getGlobalPositionLT>},
        {"getGlobalPositionCenter", luaMethod<&UIElement::getGlobalPositionCenter>},
        {"setGlobalPosition", luaMethod<&UIElement::setGlobalPosition>},
        {"getAlignH", luaMethod<&UIElement::getAlignH>},
        {"getAlignV", luaMethod<&UIElement::getAlignV>},
        {"setAlign", luaMethod<&UIElement::setAlign>},
        {"getAnchorH", luaMethod<&UIElement::getAnchorH>},
        {"getAnchorV", luaMethod<&UIElement::getAnchorV>},
        {"setAnchor", luaMethod<&UIElement::setAnchor>},
        {"getSize", luaMethod<&UIElement::getSize>},
        {"setSize", luaMethod<&UIElement::setSize>},
        {"setScaledSize", luaMethod<&UIElement::setScaledSize>},
        {"adjustSizeToFit", luaMethod<&UIElement::adjustSizeToFit>},
        {"isVisible", luaMethod<&UIElement::isVisible>},
        {"setVisible", luaMethod<&UIElement::setVisible>},
        {"isVisibleLock", luaStaticMethod<UIElement, &isVisibleLock>},
        {"setVisibleLock", luaStaticMethod<UIElement, &setVisibleLock>},
        {"getAlpha", luaMethod<&UIElement::getAlpha>},
        {"setAlpha", luaMethod<&UIElement::setAlpha>},
        {"setAlphaRate", luaMethod<&UIElement::setAlphaRate>},
        {"getLayer", luaMethod<&UIElement::getLayer>},
        {"getGlobalLayer", luaMethod<&UIElement::getGlobalLayer>},
        {"setLayer", luaMethod<&UIElement::setLayer>},
        {"isDisabled", luaMethod<&UIElement::isDisabled>},
        {"setDisabled", luaMethod<&UIElement::setDisabled>},
        {"inScreenSpace", luaMethod<&UIElement::inScreenSpace>},
        {"setTag", luaMethod<&UIElement::setTag>},
        {"getTag", luaMethod<&UIElement::getTag>},
        {"setInputScale", luaMethod<&UIElement::setInputScale>},
        {"setForceHandleInput", luaMethod<&UIElement::setForceHandleInput>},
        {"isForceHandleInput", luaMethod<&UIElement::isForceHandleInput>},
        {"captureInputForElem", luaStaticMethod<UIElement, &captureInputForElem>},
        {"getCapturedInputElem", luaStaticMethod<UIElement, &getCapturedInputElem>},
        {"resetCapturedInputFromElem", luaStaticMethod<UIElement, &resetCapturedInputFromElem>},
        {"setIgnoreCaptureInputElement", luaMethod<&UIElement::setIgnoreCaptureInputElement>},
        {"adjustColor", luaMethod<&UIElement::adjustColor>},
        {"getHue", luaMethod<&UIElement::getHue>},
        {"setHue", luaMethod<&UIElement::setHue>},
        {"getSaturation", luaMethod<&UIElement::getSaturation>},
        {"setSaturation", luaMethod<&UIElement::setSaturation>},
        {"getBrightness", luaMethod<&UIElement::getBrightness>},
        {"setBrightness", luaMethod<&UIElement::setBrightness>},
        {"image", luaMethod<&prop<UIPImage>>},
        {"text", luaMethod<&prop<UIPText>>},
        {"button", luaMethod<&prop<UIPButton>>},
        {"bar", luaMethod<&prop<UIPBar>>},
        {"scaledBg", luaMethod<&prop<UIPScaledBg>>},
        {"scroller", luaMethod<&prop<UIPScroller>>},
        {"slider", luaMethod<&prop<UIPSlider>>},
        {"textEdit", luaMethod<&prop<UIPTextEdit>>},
        {"touchWall", luaMethod<&prop<UIPTouchWall>>},
        {"clipRect", luaMethod<&prop<UIPClipRect>>},
    });
}

// The script's adjustColor is bound to adjustSpriteColor and acts on the image property; the
// element has an adjustColor row of its own.
void exportImage() {
    luaExportClass<UIPImage>({
        {"setMaterial", luaMethod<&UIPImage::setMaterial>},
        {"getMaterial", luaMethod<&UIPImage::getMaterial>},
        {"setAddEffect", luaMethod<&UIPImage::setAddEffect>},
        {"setNearestFiltering", luaMethod<&UIPImage::setNearestFiltering>},
        {"setFlipX", luaMethod<&UIPImage::setFlipX>},
        {"setFlipY", luaMethod<&UIPImage::setFlipY>},
        {"setColor", luaMethod<&UIPImage::setColor>},
        {"setAngle", luaMethod<&UIPImage::setAngle>},
        {"getAngle", luaMethod<&UIPImage::getAngle>},
        {"adjustColor", luaMethod<&UIPImage::adjustSpriteColor>},
        {"getImageSprite", luaMethod<&UIPImage::getImageSprite>},
    });
}

void exportButton() {
    luaExportClass<UIPButton>({
        {"setStateInfo", luaMethod<&UIPButton::setStateInfo>},
        {"setAdditionalSpace", luaMethod<&UIPButton::setAdditionalSpace>},
        {"setMode", luaMethod<&UIPButton::setMode>},
        {"getMode", luaMethod<&UIPButton::getMode>},
        {"setChecked", luaMethod<&UIPButton::setChecked>},
        {"getChecked", luaMethod<&UIPButton::getChecked>},
        {"setDragEnabled", luaMethod<&UIPButton::setDragEnabled>},
        {"setSizeFromNormalState", luaMethod<&UIPButton::setSizeFromNormalState>},
        {"getImageSprite", luaMethod<&UIPButton::getImageSprite>},
        {"withAddImage", luaMethod<&UIPButton::withAddImage>},
        {"startBlink", luaMethod<&UIPButton::startBlink>},
        {"stopBlink", luaMethod<&UIPButton::stopBlink>},
        {"setBlinkInterpolate", luaMethod<&UIPButton::setBlinkInterpolate>},
        {"buttonHighlightVisibility", luaMethod<&UIPButton::buttonHighlightVisibility>},
        {"setFlag", luaMethod<&UIPButton::setFlag>},
    });
    // The constants go under the same name as the class, so scripts find both in one place.
    luaExportConstants("UIPButton", {
                                        {"LINEAR", UIPButton::LINEAR},
                                        {"PARABOLIC", UIPButton::PARABOLIC},
                                        {"INV_PARABOLIC", UIPButton::INV_PARABOLIC},
                                        {"INSTANTLY", UIPButton::INSTANTLY},
                                    });
}

// Property wrappers whose script argument lists differ from the program's.

void barSetup(UIPBar* bar, const char* mainName, const char* beginName, const char* endName, int32_t direction,
              float step) {
    // The fifth argument is fixed to true and is not offered to scripts.
    bar->setup(mainName, beginName, endName, direction, true, step);
}
void sliderSetup(UIPSlider* slider, int32_t sliderType, const char* knob, const char* pressedKnob,
                 const char* before, const char* after, float step, bool nearest) {
    // Scripts pass step before nearest, while setup takes nearest before step. Keep the swap:
    // float and bool convert to each other silently, so passing them straight through would
    // compile and turn a step of 0.5 into nearest = true and nearest = true into a step of 1.
    slider->setup(sliderType, knob, pressedKnob, before, after, nearest, step);
}
// A call with the position alone lets default arguments apply. A row bound straight to the member
// could not do that, because a member pointer carries no defaults.
void sliderSetPosition(UIPSlider* slider, int32_t position) { slider->setSliderPosition(position); }

// The picture a script's text asks for comes from the scripts' share of sprites and holds its sprite, material and
// image on the script memory account; refused, the text is taken away again and the row answers false.
template <class Render>
bool renderText(UIPText* prop, Render render) {
    luaScriptMemory::PoolShare& share = Sprite::scriptShare();
    // Asked before anything is rendered, so a refusal here leaves the text the property already
    // had.
    if (!share.admit("UIPText text")) return false;
    const bool rendered = render();
    // The sprite is fetched after rendering, because its size is what has to be charged and is
    // known only then.
    Sprite* sprite = prop->getTextSprite();
    // Nothing to charge: a failed rendering answers false, and a successful one that left no
    // sprite answers true.
    if (!rendered || !sprite) return rendered;
    if (luaScriptMemory::holdForScript(sprite->scriptMemory(), sprite_export::ownMaterialSpriteBytes(sprite),
                                       "UIPText text")) {
        // The place in the share is taken only once the bytes are granted, and it is tied to the
        // sprite's own charge.
        sprite->scriptMemory().holdPlace(share);
        return true;
    }
    // This calls the property directly and not textChange, which would come back into renderText
    // and ask for a share and memory once more just to empty the text.
    prop->change("");
    return false;
}
bool textSetup(UIPText* prop, const char* text, const char* fontName, int32_t fontSize, uint32_t color, Vec2 box,
               int32_t contentMode, bool alignCenter, bool renderOption) {
    // The arguments are captured by reference, which holds because renderText runs the lambda
    // before it returns.
    return renderText(prop, [&] {
        return prop->setup(text, fontName, fontSize, color, box, contentMode, alignCenter, renderOption);
    });
}
bool textChange(UIPText* prop, const char* text) {
    return renderText(prop, [&] { return prop->change(text); });
}

void exportText() {
    luaExportConstants("UIPText", {
                                      {"cmParentFit", UIPText::cmParentFit},
                                      {"cmDockLeftTop", UIPText::cmDockLeftTop},
                                      {"cmDockLeftCenter", UIPText::cmDockLeftCenter},
                                      {"cmDockCenter", UIPText::cmDockCenter},
                                  });
    // setup and change must stay bound to the wrappers: bound to UIPText's own methods they would
    // render pictures that are neither admitted nor charged. The other rows bind members directly.
    luaExportClass<UIPText>({
        {"setup", luaMethod<&textSetup>},
        {"change", luaMethod<&textChange>},
        {"getFontName", luaMethod<&UIPText::getFontName>},
        {"getFontSize", luaMethod<&UIPText::getFontSize>},
        {"getFontColor", luaMethod<&UIPText::getFontColor>},
        {"isAlignCenter", luaMethod<&UIPText::isAlignCenter>},
        {"getTextSprite", luaMethod<&UIPText::getTextSprite>},
        {"setFontColor", luaMethod<&UIPText::setFontColor>},
        {"setAngle", luaMethod<&UIPText::setAngle>},
        {"getAngle", luaMethod<&UIPText::getAngle>},
    });
}

void exportBarAndBackground() {
    luaExportClass<UIPBar>({
        {"setup", luaMethod<&barSetup>},
        {"setProgress", luaMethod<&UIPBar::setProgress>},
        {"getProgress", luaMethod<&UIPBar::getProgress>},
        {"setColor", luaMethod<&UIPBar::setColor>},
        {"getRealSize", luaMethod<&UIPBar::getRealSize>},
        {"setAddEffect", luaMethod<&UIPBar::setAddEffect>},
    });
    luaExportClass<UIPScaledBg>({{"setup", luaMethod<&UIPScaledBg::setup>}});
}

// These rows bind the members directly, so adding, removing or reordering a parameter of one of
// these methods changes the argument list that scripts have to pass.
void exportScroller() {
    luaExportClass<UIPScroller>({
        {"setup", luaMethod<&UIPScroller::setup>},
        {"add", luaMethod<&UIPScroller::add>},
        {"remove", luaMethod<&UIPScroller::remove>},
        {"removeAll", luaMethod<&UIPScroller::removeAll>},
        {"flush", luaMethod<&UIPScroller::flush>},
        {"flushAndArrange", luaMethod<&UIPScroller::flushAndArrange>},
        {"setScrollPosition", luaMethod<&UIPScroller::setScrollPosition>},
        {"getScrollPosition", luaMethod<&UIPScroller::getScrollPosition>},
        {"setScrollPercent", luaMethod<&UIPScroller::setScrollPercent>},
        {"getScrollPercent", luaMethod<&UIPScroller::getScrollPercent>},
        {"forceStop", luaMethod<&UIPScroller::forceStop>},
        {"getScrollType", luaMethod<&UIPScroller::getScrollType>},
        {"getFirstChild", luaMethod<&UIPScroller::getFirstChild>},
        {"getContainer", luaMethod<&UIPScroller::getContainer>},
        {"setTouched", luaMethod<&UIPScroller::setTouched>},
        {"setNeedClipRect", luaMethod<&UIPScroller::setNeedClipRect>},
    });
}

// The slider's setup and setSliderPosition go through the wrappers above; the text edit's rows
// take their arguments just as the members declare them.
void exportSliderAndTextEdit() {
    luaExportClass<UIPSlider>({
        {"setup", luaMethod<&sliderSetup>},
        {"setSliderPosition", luaMethod<&sliderSetPosition>},
        {"getSliderPosition", luaMethod<&UIPSlider::getSliderPosition>},
        {"setSliderPercent", luaMethod<&UIPSlider::setSliderPercent>},
        {"getSliderPercent", luaMethod<&UIPSlider::getSliderPercent>},
    });
    luaExportClass<UIPTextEdit>({
        {"setup", luaMethod<&UIPTextEdit::setup>},
        {"startEdit", luaMethod<&UIPTextEdit::startEdit>},
        {"getText", luaMethod<&UIPTextEdit::getText>},
        {"setText", luaMethod<&UIPTextEdit::setText>},
        {"getHolder", luaMethod<&UIPTextEdit::getHolder>},
        {"setHolder", luaMethod<&UIPTextEdit::setHolder>},
        {"setCapitalize", luaMethod<&UIPTextEdit::setCapitalize>},
        {"setCorrectOffset", luaMethod<&UIPTextEdit::setCorrectOffset>},
        {"setShiftRootForEditState", luaMethod<&UIPTextEdit::setShiftRootForEditState>},
    });
}

}  // namespace

namespace ui_export {

void registerAll() {
    exportImage();
    exportButton();
    exportText();
    exportBarAndBackground();
    exportScroller();
    exportSliderAndTextEdit();
    luaExportClass<UIPTouchWall>({{"setDisabled", luaMethod<&UIPTouchWall::setWallDisabled>}});
    luaExportClass<UIPClipRect>({{"setup", luaMethod<&UIPClipRect::setup>}});
    // The listener has no rows: a script can pass one to addListener and removeListener but has no
    // method to call on it.
    luaExportClass<UIElement::Listener>({});
    // Registered last, after the property and listener classes that its rows return or accept.
    exportElement();
}

}  // namespace ui_export

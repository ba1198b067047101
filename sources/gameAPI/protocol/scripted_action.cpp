/*
 * Builds typed action arguments and the scripted action that carries them to the channel. The make
 * functions fill a parameter by value, except that makeText borrows a text too long to fit.
 * Action::add takes ownership of such a text, and go points temporary parameters back at the owned
 * copies before calling addAction.
 */
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "sources/gameAPI/protocol/protocol.h"

namespace {

// A name over 31 characters asserts and is cut; the zeroed array keeps its terminator because the
// last byte is never written.
gameAPI::protocol::ActionParam makeParam(const char* name) {
    gameAPI::protocol::ActionParam param;
    ZEV_ASSERT(name && std::strlen(name) < sizeof(param.name));
    if (name) std::strncpy(param.name, name, sizeof(param.name) - 1);
    return param;
}

}  // namespace

namespace gameAPI::protocol {

ActionParam ActionParam::makeInt(const char* name, int32_t v) {
    ActionParam p = makeParam(name);
    p.value.setInt(v);
    return p;
}

ActionParam ActionParam::makeFloat(const char* name, float v) {
    ActionParam p = makeParam(name);
    p.value.setFloat(v);
    return p;
}

ActionParam ActionParam::makeDouble(const char* name, double v) {
    ActionParam p = makeParam(name);
    p.value.setDouble(v);
    return p;
}

ActionParam ActionParam::makeBool(const char* name, bool v) {
    ActionParam p = makeParam(name);
    p.value.setBool(v);
    return p;
}

ActionParam ActionParam::makeString(const char* name, const char* text) {
    ActionParam p = makeParam(name);
    p.value.setString(text);
    return p;
}

// The terminator must fit too, so a text exactly as long as the buffer already counts as long. The
// result includes the terminator: a long text of 100 characters gives 101.
size_t Action::longTextBytes(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    return length < sizeof(UniParam<40>::data) ? 0 : length + 1;
}

ActionParam ActionParam::makeText(const char* name, const char* text) {
    if (!Action::longTextBytes(text)) return makeString(name, text);
    ActionParam p = makeParam(name);
    // Only the type is set here; the text itself travels in longText.
    p.value.type = uptString;
    p.longText = text;
    return p;
}

ActionParam ActionParam::makeWString(const char* name, const wchar_t* text) {
    ActionParam p = makeParam(name);
    p.value.type = uptWString;
    p.value.createFromWString(text);
    return p;
}

Action::Action(const char* name, int64_t timeOfAction) : mTimeOfAction(timeOfAction) {
    ZEV_ASSERT(name && std::strlen(name) < sizeof(mName));
    if (name) std::strncpy(mName, name, sizeof(mName) - 1);
}

void Action::add(const ActionParam& param) {
    if (!canAdd()) {
        ZEV_ASSERT(canAdd());
        return;
    }
    mParams[mNumParams] = param;
    if (param.longText) {
        // Owning the text lets the caller's buffer go away. The pointer is cleared because a
        // copied Action would otherwise keep pointing at memory it does not own.
        mLongTexts[mNumParams] = param.longText;
        mParams[mNumParams].longText = nullptr;
    }
    ++mNumParams;
}

void Action::addParamInt(const char* name, int32_t value) { add(ActionParam::makeInt(name, value)); }
void Action::addParamBool(const char* name, bool value) { add(ActionParam::makeBool(name, value)); }

// A text of any length goes whole, as the channel carries long texts.
void Action::addParamString(const char* name, const char* text) { add(ActionParam::makeText(name, text)); }

bool Action::go() {
    // Works on local copies, so the action stays unchanged and can be queued again under a new
    // index. The long pointers refer to mLongTexts, which outlives the call.
    ActionParam params[kMaxActionParams];
    for (int32_t i = 0; i < mNumParams; ++i) {
        params[i] = mParams[i];
        if (!mLongTexts[i].empty()) params[i].longText = mLongTexts[i].c_str();
    }
    return addAction(mName, params, mNumParams, mTimeOfAction, true, true, false);
}

}  // namespace gameAPI::protocol

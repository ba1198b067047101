#include "sources/gameAPI/protocol/protocol.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "sources/gameAPI/logic/StarBase.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"

namespace {

int32_t gMode = gameAPI::protocol::kModeStopped;
uint32_t gNextActionIndex = 0;
KeyValues gBatch;

using ActionMessage = game_logic::user_actions::StarBaseUserAction;

void addArgument(ActionMessage& message, const gameAPI::protocol::ActionParam& param) {
    const UniParam<40>& v = param.value;
    auto* arg = message.add_args();
    arg->set_name(param.name);
    switch (v.type) {
        case uptInt: {
            const int32_t value = v.getInt();
            arg->set_int_value(value);
            const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                      uint8_t(value >> 24)};
            arg->set_data(bytes, sizeof(bytes));
            break;
        }
        case uptFloat:
        case uptDouble: {
            const float value = v.type == uptFloat ? v.getFloat() : static_cast<float>(v.getDouble());
            arg->set_float_value(value);
            arg->set_data(&value, sizeof(value));
            break;
        }
        case uptBool: {
            const bool value = v.getBool();
            arg->set_bool_value(value);
            const char byte = value ? 1 : 0;
            arg->set_data(&byte, 1);
            break;
        }
        case uptString:
            arg->set_string_value(v.getString());
            arg->set_data(v.getString());
            break;
        case uptWString: {
            const wchar_t* text = v.getWString();
            std::string bytes;
            for (; *text; ++text) {
                const uint32_t c = static_cast<uint32_t>(*text);
                const char quad[4] = {char(c), char(c >> 8), char(c >> 16), char(c >> 24)};
                bytes.append(quad, 4);
            }
            arg->set_data(bytes);
            break;
        }
        default:
            ZEV_ASSERT(!"Unknown param type!");
            message.mutable_args()->RemoveLast();
            break;
    }
}

// The core of every table action: stamps, serialises and appends to the batch.
bool queueAction(const char* name, const gameAPI::protocol::ActionParam* params, int32_t count) {
    ZEV_ASSERT(count >= 0 && count <= gameAPI::protocol::kMaxActionParams && (count == 0 || params));
    if (count < 0 || (count > 0 && !params)) return false;
    if (count > gameAPI::protocol::kMaxActionParams) count = gameAPI::protocol::kMaxActionParams;
    ActionMessage message;
    message.set_name(name);
    const int64_t timeOfAction = GSProtocol::getServerTimeCurrent();
    ZEV_ASSERT(timeOfAction > 0);
    message.set_time(static_cast<uint32_t>(timeOfAction));
    message.set_action_index(gNextActionIndex++);
    for (int32_t i = 0; i < count; ++i) addArgument(message, params[i]);
    addKeyValueMessage(gBatch, "action", message);
    return true;
}

gameAPI::protocol::ActionParam makeParam(const char* name) {
    gameAPI::protocol::ActionParam param;
    if (name) std::strncpy(param.name, name, sizeof(param.name) - 1);
    ZEV_ASSERT(name && std::strlen(name) < sizeof(param.name));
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

void init() {
    gMode = kModeStopped;
    gNextActionIndex = 0;
    clearKeyValues(gBatch);
}

void shutdown() { stop(); }

void start(int32_t mode, uint32_t nextActionIndex) {
    ZEV_ASSERT(mode >= 0 && mode < StarBase::numModes);
    gMode = mode >= 0 && mode < StarBase::numModes ? mode : kModeStopped;
    gNextActionIndex = nextActionIndex;
    clearKeyValues(gBatch);
}

void stop() {
    gMode = kModeStopped;
    clearKeyValues(gBatch);
}

int32_t getMode() { return gMode; }
uint32_t getNextActionIndex() { return gNextActionIndex; }

bool addStarBaseAction(int32_t action, const ActionParam* params, int32_t count) {
    ZEV_ASSERT(action >= 0 && action < numStarBaseActions);
    if (action < 0 || action >= numStarBaseActions) return false;
    if (gMode != StarBase::modeOwn) return true;
    return queueAction(getStarBaseActionName(action), params, count);
}

bool addDeveloperAction(int32_t action, const ActionParam* params, int32_t count) {
    ZEV_ASSERT(action >= 0 && action < numStarBaseDeveloperActions);
    if (action < 0 || action >= numStarBaseDeveloperActions) return false;
    ZEV_ASSERT(gMode == StarBase::modeDeveloper);
    if (gMode != StarBase::modeDeveloper) return true;
    return queueAction(getDeveloperActionName(action), params, count);
}

bool addEditorAction(int32_t action, const ActionParam* params, int32_t count) {
    ZEV_ASSERT(action >= 0 && action < numStarBaseEditorActions);
    if (action < 0 || action >= numStarBaseEditorActions) return false;
    ZEV_ASSERT(gMode == StarBase::modeEditor);
    if (gMode != StarBase::modeEditor) return true;
    return queueAction(getEditorActionName(action), params, count);
}

const KeyValues& getBatch() { return gBatch; }

}  // namespace gameAPI::protocol

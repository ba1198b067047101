#include "sources/gameAPI/protocol/action_message.h"

#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/tools/zev_time.h"
#include "sources/gameAPI/protocol/proto/user_actions.pb.h"

namespace {

using ActionArg = game_logic::user_actions::StarBaseUserActionArg;

void appendLittleEndian(std::string* bytes, uint32_t value) {
    const char quad[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    bytes->append(quad, 4);
}

// Fills the argument by its type; false for a type the server does not take.
bool fillArgument(ActionArg& arg, const gameAPI::protocol::ActionParam& param) {
    const UniParam<40>& v = param.value;
    arg.set_name(param.name);
    std::string* bytes = arg.mutable_data();
    bytes->clear();
    switch (v.type) {
        case uptInt: {
            const int32_t value = v.getInt();
            arg.set_int_value(value);
            appendLittleEndian(bytes, static_cast<uint32_t>(value));
            break;
        }
        case uptFloat:
        case uptDouble: {
            const float value = v.type == uptFloat ? v.getFloat() : static_cast<float>(v.getDouble());
            arg.set_float_value(value);
            uint32_t raw = 0;
            std::memcpy(&raw, &value, sizeof(raw));
            appendLittleEndian(bytes, raw);
            break;
        }
        case uptBool: {
            const bool value = v.getBool();
            arg.set_bool_value(value);
            bytes->push_back(value ? 1 : 0);
            break;
        }
        case uptString:
            arg.set_string_value(v.getString());
            bytes->assign(v.getString());
            break;
        case uptWString:
            for (const wchar_t* c = v.getWString(); *c; ++c) appendLittleEndian(bytes, static_cast<uint32_t>(*c));
            break;
        default:
            ZEV_ASSERT(!"Unknown param type!");
            return false;
    }
    return true;
}

}  // namespace

namespace gameAPI::protocol {

int64_t actionTime(int64_t timeOfAction) {
    if (timeOfAction > 0) return timeOfAction;
    // Until an answer has set the server clock it counts from 0; the device clock stands in for it.
    int64_t now = GSProtocol::getLastServerTime() > 0 ? GSProtocol::getServerTimeCurrent() : 0;
    if (now <= 0) now = zev_time::getSecondsSince1970();
    ZEV_ASSERT(now > 0);
    return now;
}

void appendAction(KeyValues& batch, const char* name, const ActionParam* params, int32_t count, int64_t timeOfAction,
                  uint32_t actionIndex) {
    static game_logic::user_actions::StarBaseUserAction message;
    message.Clear();
    message.set_name(name);
    message.set_time(static_cast<uint32_t>(actionTime(timeOfAction)));
    message.set_action_index(actionIndex);
    for (int32_t i = 0; i < count; ++i) {
        ActionArg* arg = message.add_args();
        if (!fillArgument(*arg, params[i])) message.mutable_args()->RemoveLast();
    }
    // Serialised straight into the batch entry.
    gs_protocol::KeyValue* item = batch.add_items();
    item->set_key("action");
    message.SerializePartialToString(item->mutable_value());
    message.Clear();
}

ActionArg* newUserActionArg(const ActionParam& param) {
    auto* arg = new ActionArg;
    fillArgument(*arg, param);
    return arg;
}

}  // namespace gameAPI::protocol

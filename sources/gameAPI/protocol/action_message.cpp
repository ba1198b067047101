#include "sources/gameAPI/protocol/action_message.h"

#include <cstring>
#include <cwchar>
#include <string>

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
        case uptString: {
            const char* text = param.longText ? param.longText : v.getString();
            arg.set_string_value(text);
            bytes->assign(text);
            break;
        }
        case uptWString:
            for (const wchar_t* c = v.getWString(); *c; ++c) appendLittleEndian(bytes, static_cast<uint32_t>(*c));
            break;
        default:
            ZEV_ASSERT(!"Unknown param type!");
            return false;
    }
    return true;
}

// The wire form of StarBaseUserAction, written straight into the batch entry without building the message: the
// fields in number order as the generated code writes them.
enum WireType : uint32_t { wtVarint = 0, wtLengthDelimited = 2, wtFixed32 = 5 };

void putVarint(std::string& out, uint64_t value) {
    char bytes[10];
    int count = 0;
    while (value >= 0x80) {
        bytes[count++] = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    bytes[count++] = static_cast<char>(value);
    out.append(bytes, count);
}

void putTag(std::string& out, uint32_t field, WireType type) { putVarint(out, (field << 3) | type); }

void putBytes(std::string& out, uint32_t field, const char* data, size_t size) {
    putTag(out, field, wtLengthDelimited);
    putVarint(out, size);
    out.append(data, size);
}

void putFixed32(std::string& out, uint32_t field, uint32_t raw) {
    putTag(out, field, wtFixed32);
    appendLittleEndian(&out, raw);
}

// StarBaseUserActionArg fields.
enum ArgField : uint32_t { afName = 1, afData = 2, afInt = 3, afFloat = 4, afString = 5, afBool = 6 };

// The argument's wire bytes; false for a type the server does not take.
bool encodeArgument(std::string& out, const gameAPI::protocol::ActionParam& param) {
    const UniParam<40>& v = param.value;
    putBytes(out, afName, param.name, strnlen(param.name, sizeof(param.name)));
    switch (v.type) {
        case uptInt: {
            const int32_t value = v.getInt();
            putTag(out, afData, wtLengthDelimited);
            putVarint(out, 4);
            appendLittleEndian(&out, static_cast<uint32_t>(value));
            putTag(out, afInt, wtVarint);
            putVarint(out, static_cast<uint64_t>(static_cast<int64_t>(value)));  // negatives take ten bytes
            return true;
        }
        case uptFloat:
        case uptDouble: {
            const float value = v.type == uptFloat ? v.getFloat() : static_cast<float>(v.getDouble());
            uint32_t raw = 0;
            std::memcpy(&raw, &value, sizeof(raw));
            putTag(out, afData, wtLengthDelimited);
            putVarint(out, 4);
            appendLittleEndian(&out, raw);
            putFixed32(out, afFloat, raw);
            return true;
        }
        case uptBool: {
            const char value = v.getBool() ? 1 : 0;
            putBytes(out, afData, &value, 1);
            putTag(out, afBool, wtVarint);
            putVarint(out, static_cast<uint64_t>(value));
            return true;
        }
        case uptString: {
            const char* text = param.longText ? param.longText : v.getString();
            const size_t size = std::strlen(text);
            putBytes(out, afData, text, size);
            putBytes(out, afString, text, size);
            return true;
        }
        case uptWString: {
            putTag(out, afData, wtLengthDelimited);
            putVarint(out, 4 * std::wcslen(v.getWString()));
            for (const wchar_t* c = v.getWString(); *c; ++c) appendLittleEndian(&out, static_cast<uint32_t>(*c));
            return true;
        }
        default:
            ZEV_ASSERT(!"Unknown param type!");
            return false;
    }
}

// StarBaseUserAction fields.
enum ActionField : uint32_t { acName = 1, acTime = 2, acArgs = 3, acActionIndex = 4 };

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
    gs_protocol::KeyValue* item = batch.add_items();
    item->set_key("action");
    std::string& out = *item->mutable_value();
    const size_t nameSize = std::strlen(name);
    constexpr size_t kBytesPerArgument = 48;
    out.reserve(16 + nameSize + kBytesPerArgument * static_cast<size_t>(count));
    putBytes(out, acName, name, nameSize);
    putTag(out, acTime, wtVarint);
    putVarint(out, static_cast<uint32_t>(actionTime(timeOfAction)));
    static std::string argument;
    for (int32_t i = 0; i < count; ++i) {
        argument.clear();
        if (encodeArgument(argument, params[i])) putBytes(out, acArgs, argument.data(), argument.size());
    }
    putTag(out, acActionIndex, wtVarint);
    putVarint(out, actionIndex);
}

ActionArg* newUserActionArg(const ActionParam& param) {
    auto* arg = new ActionArg;
    fillArgument(*arg, param);
    return arg;
}

}  // namespace gameAPI::protocol

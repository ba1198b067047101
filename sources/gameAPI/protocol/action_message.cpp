#include "sources/gameAPI/protocol/action_message.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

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
// fields in number order as the generated code writes them. Every size is known before writing, so each action
// is written once, in place, into an entry sized for it.
enum WireType : uint32_t { wtVarint = 0, wtLengthDelimited = 2, wtFixed32 = 5 };

size_t varintSize(uint64_t value) {
    size_t size = 1;
    for (; value >= 0x80; value >>= 7) ++size;
    return size;
}

size_t bytesFieldSize(size_t size) { return 1 + varintSize(size) + size; }

// Writes fields at a cursor into room sized beforehand.
class WireWriter {
public:
    explicit WireWriter(char* at) : mAt(at) {}

    char* at() const { return mAt; }

    void varint(uint64_t value) {
        for (; value >= 0x80; value >>= 7) *mAt++ = static_cast<char>(value | 0x80);
        *mAt++ = static_cast<char>(value);
    }
    void tag(uint32_t field, WireType type) { varint((field << 3) | type); }
    void littleEndian(uint32_t value) {
        for (int32_t i = 0; i < 4; ++i, value >>= 8) *mAt++ = static_cast<char>(value);
    }
    void bytes(uint32_t field, const char* data, size_t size) {
        tag(field, wtLengthDelimited);
        varint(size);
        std::memcpy(mAt, data, size);
        mAt += size;
    }

private:
    char* mAt;
};

// StarBaseUserActionArg fields.
enum ArgField : uint32_t { afName = 1, afData = 2, afInt = 3, afFloat = 4, afString = 5, afBool = 6 };

// One argument read from its parameter, with its wire size.
struct ArgumentWire {
    const char* name = nullptr;
    size_t nameSize = 0;
    int32_t type = 0;
    uint32_t raw = 0;               // int, float bits or bool
    const char* text = nullptr;     // string
    const wchar_t* wide = nullptr;  // wide text
    size_t textSize = 0;            // characters of the string or the wide text
    size_t size = 0;                // of the whole argument message

    // False for a type the server does not take.
    bool read(const gameAPI::protocol::ActionParam& param) {
        const UniParam<40>& v = param.value;
        name = param.name;
        nameSize = strnlen(param.name, sizeof(param.name));
        type = v.type;
        size = bytesFieldSize(nameSize);
        switch (v.type) {
            case uptInt:
                raw = static_cast<uint32_t>(v.getInt());
                // negatives take ten bytes
                size += bytesFieldSize(4) + 1 + varintSize(static_cast<uint64_t>(static_cast<int64_t>(v.getInt())));
                return true;
            case uptFloat:
            case uptDouble: {
                const float value = v.type == uptFloat ? v.getFloat() : static_cast<float>(v.getDouble());
                std::memcpy(&raw, &value, sizeof(raw));
                size += bytesFieldSize(4) + 5;
                return true;
            }
            case uptBool:
                raw = v.getBool() ? 1 : 0;
                size += bytesFieldSize(1) + 2;
                return true;
            case uptString:
                text = param.longText ? param.longText : v.getString();
                textSize = std::strlen(text);
                size += 2 * bytesFieldSize(textSize);
                return true;
            case uptWString:
                wide = v.getWString();
                textSize = std::wcslen(wide);
                size += bytesFieldSize(4 * textSize);
                return true;
            default:
                return false;
        }
    }

    void write(WireWriter& out) const {
        out.bytes(afName, name, nameSize);
        switch (type) {
            case uptInt:
                out.tag(afData, wtLengthDelimited);
                out.varint(4);
                out.littleEndian(raw);
                out.tag(afInt, wtVarint);
                out.varint(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(raw))));
                return;
            case uptFloat:
            case uptDouble:
                out.tag(afData, wtLengthDelimited);
                out.varint(4);
                out.littleEndian(raw);
                out.tag(afFloat, wtFixed32);
                out.littleEndian(raw);
                return;
            case uptBool: {
                const char value = static_cast<char>(raw);
                out.bytes(afData, &value, 1);
                out.tag(afBool, wtVarint);
                out.varint(raw);
                return;
            }
            case uptString:
                out.bytes(afData, text, textSize);
                out.bytes(afString, text, textSize);
                return;
            default:  // uptWString
                out.tag(afData, wtLengthDelimited);
                out.varint(4 * textSize);
                for (size_t i = 0; i < textSize; ++i) out.littleEndian(static_cast<uint32_t>(wide[i]));
                return;
        }
    }
};

// StarBaseUserAction fields.
enum ActionField : uint32_t { acName = 1, acTime = 2, acArgs = 3, acActionIndex = 4 };

// The arguments of the action being written, each read once for both its size and its bytes; kept from action to
// action (main thread only) so that queuing does not allocate.
std::vector<ArgumentWire>& argumentsInWriting() {
    static std::vector<ArgumentWire> arguments;
    return arguments;
}

}  // namespace

namespace gameAPI::protocol {

int64_t actionTime(int64_t timeOfAction) {
    if (timeOfAction > 0) return timeOfAction;
    // Until an answer has set the server clock it counts from 0; the device clock stands in for it.
    int64_t now = GSProtocol::getServerTimeCurrentIfSet();
    if (now <= 0) now = zev_time::getSecondsSince1970();
    ZEV_ASSERT(now > 0);
    return now;
}

void appendAction(KeyValues& batch, const char* name, const ActionParam* params, int32_t count, int64_t timeOfAction,
                  uint32_t actionIndex) {
    const size_t nameSize = std::strlen(name);
    const auto time = static_cast<uint32_t>(actionTime(timeOfAction));
    size_t size = bytesFieldSize(nameSize) + 1 + varintSize(time) + 1 + varintSize(actionIndex);
    std::vector<ArgumentWire>& arguments = argumentsInWriting();
    arguments.clear();
    for (int32_t i = 0; i < count; ++i) {
        ArgumentWire argument;
        if (argument.read(params[i])) {
            size += bytesFieldSize(argument.size);
            arguments.push_back(argument);
        } else {
            ZEV_ASSERT(!"Unknown param type!");
        }
    }
    gs_protocol::KeyValue* item = batch.add_items();
    item->set_key("action");
    std::string& entry = *item->mutable_value();
    entry.resize(size);
    WireWriter out(entry.data());
    out.bytes(acName, name, nameSize);
    out.tag(acTime, wtVarint);
    out.varint(time);
    for (const ArgumentWire& argument : arguments) {
        out.tag(acArgs, wtLengthDelimited);
        out.varint(argument.size);
        argument.write(out);
    }
    out.tag(acActionIndex, wtVarint);
    out.varint(actionIndex);
    ZEV_ASSERT(out.at() == entry.data() + size);
}

ActionArg* newUserActionArg(const ActionParam& param) {
    auto* arg = new ActionArg;
    fillArgument(*arg, param);
    return arg;
}

}  // namespace gameAPI::protocol

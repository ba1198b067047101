// Random bytes as what the chat receives: the first byte picks a message stanza from the chat server (XML) or a
// room-history answer from the game server (a property list whose entries hold a "body"). Each is read as the
// chat reads it: the body's type, version, names and text, then the scrambled payload's check.
#include <strophe.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"
#include "ZEVEngine/native/network/chat/impl/StropheMessage.h"

namespace {

constexpr const char* kOwnJID = "player@chat.local";
constexpr const char* kSystemJID = "system@chat.local";
constexpr uint32_t kPayloadKey = 0x5a17c0de;

void readRecord(chat::Message& message) {
    chat::AbstractMessageResponse record;
    if (!record.setup(message, kOwnJID, kSystemJID)) return;
    if (std::strcmp(record.type.c_str(), "system") != 0) chat::decryptMessage(&record, kPayloadKey);
}

void readStanza(xmpp_ctx_t* context, const std::string& text) {
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(context, text.c_str());
    if (!stanza) return;
    xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(stanza, "body");
    if (body && xmpp_stanza_get_type(stanza)) {
        chat::StropheMessage message(body);
        readRecord(message);
    }
    xmpp_stanza_release(stanza);
}

void readHistory(const uint8_t* data, size_t size) {
    // As the request layer hands an answer's data over: the bytes and one zero after them.
    std::vector<uint8_t> buffer(data, data + size);
    buffer.push_back(0);
    plist::Element* root = plist::loadFromMemory(buffer.data(), static_cast<uint32_t>(size), nullptr);
    const plist::Elem answer(root);
    for (int32_t i = 0; answer && i < answer.getNumElems(); ++i) {
        chat::PlistMessage entry(answer.getElemByIndex(i).getElem("body"));
        readRecord(entry);
    }
    plist::releaseElement(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static xmpp_ctx_t* context = [] {
        xmpp_initialize();
        plist::init();
        return xmpp_ctx_new(nullptr, nullptr);
    }();
    if (!context || size < 1 || size > (1u << 16)) return 0;
    if (data[0] % 2 == 0)
        readStanza(context, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    else
        readHistory(data + 1, size - 1);
    return 0;
}

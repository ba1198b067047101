// Random bytes as what the chat server sends inside its stream, read in-process by the chat library's own XML
// parser, without a socket: the bytes become the body of a stream element, the library parses the whole stream,
// and each element at the stream's top level goes to the transport as the library hands a received stanza over
// (a message to its message handler). The records the transport keeps are then taken as the chat takes them.
#include <strophe.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"
#include "ZEVEngine/native/network/chat/impl/XMPPImpl_native.h"

namespace {

constexpr const char* kStreamStart =
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' id='c2s1' "
    "from='chat.local' version='1.0' xml:lang='en'>";
constexpr const char* kStreamEnd = "</stream:stream>";

xmpp_ctx_t* context() {
    static xmpp_ctx_t* const made = [] {
        xmpp_initialize();
        return xmpp_ctx_new(nullptr, nullptr);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16) || !context()) return 0;
    // The library reads text: a zero byte ends the stream's body there, as it would end the parser's string.
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string stream = kStreamStart + body.substr(0, body.find('\0')) + kStreamEnd;
    xmpp_stanza_t* root = xmpp_stanza_new_from_string(context(), stream.c_str());
    if (!root) return 0;
    chat::Credentials credentials;
    credentials.userJID = "player@chat.local";
    credentials.systemJID = "system@chat.local";
    auto* transport = new chat::XMPPImpl_native();
    for (xmpp_stanza_t* child = xmpp_stanza_get_children(root); child; child = xmpp_stanza_get_next(child))
        transport->receiveForTesting(credentials, child);
    chat::AbstractMessageResponse record;
    while (transport->popMessage(record)) {
    }
    transport->release();
    xmpp_stanza_release(root);
    return 0;
}

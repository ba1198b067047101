#pragma once

#include <strophe.h>

#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"

namespace chat {

// The "body" child of a received message stanza.
class StropheMessage : public Message {
public:
    explicit StropheMessage(xmpp_stanza_t* body) : mBody(body) {}
    ~StropheMessage() override;
    StropheMessage(const StropheMessage&) = delete;
    StropheMessage& operator=(const StropheMessage&) = delete;

    // Asks the library once and keeps the text until the message goes.
    const char* getText() override;
    const char* getAttribute(const char* name) override;
    bool isHistory() const override { return false; }

private:
    xmpp_stanza_t* mBody;
    char* mText = nullptr;
    bool mTextRead = false;
};

}  // namespace chat

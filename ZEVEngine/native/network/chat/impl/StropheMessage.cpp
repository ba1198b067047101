/*
 * Reads a message body's text and attributes; the library allocates the text, so the destructor
 * frees it through the body's own context.
 */
#include "ZEVEngine/native/network/chat/impl/StropheMessage.h"

namespace chat {

StropheMessage::~StropheMessage() {
    if (mText) xmpp_free(xmpp_stanza_get_context(mBody), mText);
}

const char* StropheMessage::getText() {
    if (!mTextRead) {
        mText = xmpp_stanza_get_text(mBody);
        mTextRead = true;
    }
    return mText;
}

const char* StropheMessage::getAttribute(const char* name) { return xmpp_stanza_get_attribute(mBody, name); }

}  // namespace chat

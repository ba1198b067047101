#pragma once

#include <cstdint>
#include <cstring>

#include "ZEVEngine/native/core/plist.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/utf8.h"

namespace chat {

constexpr int32_t kChatVersion = 1;
constexpr uint32_t kMessageBodyCapacity = 2049;
constexpr uint32_t kCustomInfoCapacity = 1024;
// The plain payload: 8 signature characters and at most 1016 bytes of text.
constexpr uint32_t kPayloadCapacity = 1024;
constexpr uint32_t kSignatureLength = 8;

// Bytes of at most kMessageBodyCapacity, always followed by a zero.
class MessageBody {
public:
    void assign(const void* bytes, uint32_t length);
    void clear() { assign(nullptr, 0); }
    const uint8_t* data() const { return mData; }
    const char* c_str() const { return reinterpret_cast<const char*>(mData); }
    uint32_t length() const { return mLength; }
    static constexpr uint32_t maxLength() { return kMessageBodyCapacity; }

private:
    uint8_t mData[kMessageBodyCapacity + 1] = {};
    uint32_t mLength = 0;
};

// Read side of one received body element.
class Message {
public:
    virtual ~Message() = default;
    virtual const char* getText() = 0;
    // Null when the attribute is absent.
    virtual const char* getAttribute(const char* name) = 0;
    virtual bool isHistory() const = 0;
};

// One entry of a history answer: text under "#text", attributes under "@<name>"; absent keys read as "".
class PlistMessage : public Message {
public:
    explicit PlistMessage(plist::Elem body) : mBody(body) {}
    const char* getText() override;
    const char* getAttribute(const char* name) override;
    bool isHistory() const override { return true; }

private:
    plist::Elem mBody;
};

// One chat message as the program hands it on; a fixed-capacity record copied by value.
struct AbstractMessageResponse {
    SimpleString<64> userId;
    SimpleString<128> userJID;
    SimpleString<64> displayName;
    SimpleString<128> targetJID;
    SimpleString<128> senderJID;
    int32_t time = 0;
    int32_t chatRoomId = -1;
    SimpleString<64> type;
    MessageBody messageBody;
    SimpleString<kCustomInfoCapacity + 1> customInfo;
    bool isHistory = false;

    // Null userId, userJID, displayName and customInfo leave their fields as they are; longer texts are cut.
    void setup(const char* userId, const char* userJID, const char* displayName, const char* targetJID,
               const char* type, int32_t time, const void* body, uint32_t bodyLength, bool isHistory,
               const char* customInfo);
    // From a received body element; false (logged) when it has no type or is not of our version.
    bool setup(Message& message, const char* ownJID, const char* systemJID);
};

// The signed and scrambled payload of a text (a zev_malloc block the caller frees), or null.
uint8_t* encryptMessage(const char* userId, const char* userJID, const char* displayName, const char* text,
                        uint32_t key, uint32_t* outLength);
// Checks the signature against the record's sender fields and leaves the plain text as the body.
bool decryptMessage(AbstractMessageResponse* msg, uint32_t key);

// Copies text (null as "") into the field, cut at a character boundary.
template <uint32_t SIZE>
void assignText(SimpleString<SIZE>& field, const char* text) {
    const char* source = text ? text : "";
    const uint32_t length = static_cast<uint32_t>(strlen(source));
    field.assign(source, utf8PrefixLength(source, length, field.capacity()));
}

}  // namespace chat

/*
 * Turns received chat elements into fixed-size records and packs outgoing text into signed
 * payloads. The setup() that reads attributes checks the version, decodes name and body and passes
 * them to the field-by-field setup(), which copies them into the record; decryptMessage() then
 * replaces the record's body with the plain text. Sending goes the other way through
 * encryptMessage(). Both directions share signatureOf(), so the sender's id, JID and display name
 * must be the same bytes at both ends, and setup() must have filled them before decryptMessage()
 * runs.
 */
#include "ZEVEngine/native/network/chat/ChatMessageResponse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/chat/chat_services.h"
#include "ZEVEngine/native/tools/encoding/base64.h"
#include "ZEVEngine/native/tools/encryption/encryption.h"
#include "ZEVEngine/native/tools/tools.h"

namespace chat {
namespace {

// Bytes of id, JID and name that count for the signature. A client with another value here would
// compute other signatures for long fields.
constexpr uint32_t kSignedFieldsCapacity = 511;

// Copies text into field, cut at a character boundary; a cut is logged with the field's name.
template <uint32_t SIZE>
void copyField(SimpleString<SIZE>& field, const char* text, const char* name) {
    const uint32_t length = static_cast<uint32_t>(strlen(text));
    uint32_t kept = length;
    if (length > field.capacity()) {
        ZEV_LOG_ERROR("chat '%s' field is bigger than buffer, %d (%d buffer size)\n", name, length, field.capacity());
        kept = utf8PrefixLength(text, length, field.capacity());
    }
    field.assign(text, kept);
}

// The CRC-32 hex text of the sender's id, JID and display name written one after the other.
void signatureOf(const char* userId, const char* userJID, const char* displayName, char out[9]) {
    char buffer[kSignedFieldsCapacity + 1];
    int written = snprintf(buffer, sizeof(buffer), "%s%s%s", userId, userJID, displayName);
    // snprintf returns the length the uncut text would have: 600 bytes of fields give 600 while
    // the buffer holds 511. The clamp keeps the checksum inside the buffer, and a negative result
    // counts as no text.
    uint32_t length = written < 0 ? 0 : static_cast<uint32_t>(written);
    if (length > kSignedFieldsCapacity) length = kSignedFieldsCapacity;
    getCRC32String(buffer, static_cast<int32_t>(length), out);
}

// Decodes Base64 text into a zev_malloc block; its length in *outLength.
uint8_t* decodeBase64(const char* text, uint32_t* outLength) {
    const uint32_t length = static_cast<uint32_t>(strlen(text));
    // Four characters give three bytes, and the spare three cover an incomplete last group: 10
    // characters reserve 2 * 3 + 3 = 9 bytes and decode to 7 at most. The allocation has one byte
    // more for the final zero.
    const uint32_t capacity = length / 4 * 3 + 3;
    uint8_t* bytes = static_cast<uint8_t*>(zev_malloc(capacity + 1));
    if (!bytes) return nullptr;
    *outLength = base64::decode(text, length, bytes, capacity);
    bytes[*outLength] = 0;
    return bytes;
}

}  // namespace

void MessageBody::assign(const void* bytes, uint32_t length) {
    // A full body of 2049 bytes puts the zero at index 2049, the last of the array. The cut counts
    // bytes, so text has to be cut at a character boundary by the caller.
    if (length > kMessageBodyCapacity) length = kMessageBodyCapacity;
    if (bytes && length > 0) memcpy(mData, bytes, length);
    mLength = bytes ? length : 0;
    mData[mLength] = 0;
}

const char* PlistMessage::getText() { return mBody.getElem("#text").getString(""); }

const char* PlistMessage::getAttribute(const char* name) {
    char key[128];
    snprintf(key, sizeof(key), "@%s", name);
    return mBody.getElem(key).getString("");
}

void AbstractMessageResponse::setup(const char* _userId, const char* _userJID, const char* _displayName,
                                    const char* _targetJID, const char* _messageType, int32_t _time,
                                    const void* _messageBody, uint32_t bodyLength, bool _isHistory,
                                    const char* _customInfo) {
    ZEV_ASSERT(_targetJID);
    ZEV_ASSERT(_messageType);
    ZEV_ASSERT(_messageBody);
    if (_userId) copyField(userId, _userId, "userId");
    if (_userJID) copyField(userJID, _userJID, "userJID");
    copyField(targetJID, _targetJID ? _targetJID : "", "target");
    copyField(type, _messageType ? _messageType : "", "type");
    if (_displayName) copyField(displayName, _displayName, "displayName");
    time = _time;
    if (bodyLength > kMessageBodyCapacity) {
        ZEV_LOG_ERROR("chat 'messageBody' is bigger than buffer, %d (%d buffer size)\n", bodyLength,
                      kMessageBodyCapacity);
    }
    messageBody.assign(_messageBody ? _messageBody : "", _messageBody ? bodyLength : 0);
    isHistory = _isHistory;
    if (_customInfo) {
        const uint32_t length = static_cast<uint32_t>(strlen(_customInfo));
        ZEV_ASSERT(length <= kCustomInfoCapacity);
        customInfo.assign(_customInfo, utf8PrefixLength(_customInfo, length, kCustomInfoCapacity));
    }
    // The room is not known here. Callers set chatRoomId after setup(), since a value set before
    // would be lost.
    chatRoomId = -1;
}

bool AbstractMessageResponse::setup(Message& message, const char* ownJID, const char* systemJID) {
    const char* messageType = message.getAttribute("type");
    if (!messageType) {
        ZEV_LOG_ERROR("Incoming message has no 'type' param\n");
        return false;
    }
    const char* versionString = message.getAttribute("version");
    if (!versionString) {
        ZEV_ASSERT(versionString);
        ZEV_LOG_ERROR("incoming message has no version param\n");
        return false;
    }
    // atoi gives 0 for an empty text, so a PlistMessage without a version, which reads as "", is
    // refused here and not by the null check above.
    if (atoi(versionString) != kChatVersion) {
        __zev_assert(__FILE__, __LINE__, "stringToInt(versionString) == 1");
        ZEV_LOG_ERROR("chat version mismatch: our version is: %d, incoming message version: '%s'\n", kChatVersion,
                      versionString);
        return false;
    }

    SimpleString<64> name;
    const char* plainName = message.getAttribute("displayName");
    // The plain name is the fallback; displayName_base64 replaces it when it is present and its
    // block could be allocated.
    copyField(name, plainName ? plainName : "", "displayName");
    const char* encodedName = message.getAttribute("displayName_base64");
    if (encodedName && *encodedName) {
        uint32_t length = 0;
        if (uint8_t* decoded = decodeBase64(encodedName, &length)) {
            copyField(name, reinterpret_cast<const char*>(decoded), "displayName");
            zev_free(decoded);
        }
    }

    const char* intext = message.getText();
    if (!intext) {
        ZEV_ASSERT(intext);
        ZEV_LOG_ERROR("received empty message! body text is NULL!\n");
        intext = "";
    }
    const char* encoding = message.getAttribute("encode");
    uint8_t* decoded = nullptr;
    const void* body = intext;
    uint32_t bodyLength = static_cast<uint32_t>(strlen(intext));
    if (encoding && strcmp(encoding, "base64") == 0) {
        // The decoder sets the body length, because scrambled bytes may contain zeros at which
        // strlen would stop.
        decoded = decodeBase64(intext, &bodyLength);
        body = decoded ? static_cast<const void*>(decoded) : "";
        if (!decoded) bodyLength = 0;
    }

    const int32_t now = services::serverTimeNow();
    if (strcmp(messageType, "system") != 0) {
        setup(message.getAttribute("userId"), message.getAttribute("_userJID"), name.c_str(),
              message.getAttribute("targetJID") ? message.getAttribute("targetJID") : "", messageType, now, body,
              bodyLength, message.isHistory(), message.getAttribute("customInfo"));
    } else {
        // A system message gets fixed sender fields in place of its own attributes, and it is not
        // marked as history even when it comes from a history answer.
        setup("", systemJID ? systemJID : "", "system", ownJID ? ownJID : "", "system", now, body, bodyLength, false,
              "");
    }
    if (decoded) zev_free(decoded);
    return true;
}

uint8_t* encryptMessage(const char* userId, const char* userJID, const char* displayName, const char* text,
                        uint32_t key, uint32_t* outLength) {
    char plain[kPayloadCapacity + 1];
    // Writes eight hex characters and a zero. The text copied to offset 8 overwrites that zero, so
    // the payload is measured by its length and not by a terminator.
    signatureOf(userId, userJID, displayName, plain);
    const uint32_t textLength = static_cast<uint32_t>(strlen(text));
    const uint32_t room = kPayloadCapacity - kSignatureLength;
    ZEV_ASSERT(textLength <= room);
    const uint32_t kept = utf8PrefixLength(text, textLength, room);
    memcpy(plain + kSignatureLength, text, kept);
    return xorEncryptCRC32(plain, kSignatureLength + kept, key, outLength);
}

bool decryptMessage(AbstractMessageResponse* msg, uint32_t key) {
    uint32_t length = 0;
    // The plain text comes in a block of its own, so the body can be overwritten from it below. On
    // a refusal the body keeps its scrambled bytes.
    uint8_t* plain = xorDecryptCRC32(msg->messageBody.data(), msg->messageBody.length(), key, &length);
    if (!plain) {
        ZEV_LOG_ERROR("Failed to decrypt incoming message! Type is '%s'.", msg->type.c_str());
        return false;
    }
    bool accepted = false;
    char signature[9];
    signatureOf(msg->userId, msg->userJID, msg->displayName, signature);
    // A payload with nothing but the signature is refused, so an empty text that encryptMessage()
    // packs does not pass here.
    if (length <= kSignatureLength) {
        ZEV_LOG_ERROR("Failed to decrypt incoming message! Invalid length!");
    } else if (memcmp(plain, signature, kSignatureLength) != 0) {
        ZEV_LOG_ERROR("Failed to decrypt incoming message! Signature is invalid!");
    } else {
        const char* text = reinterpret_cast<const char*>(plain) + kSignatureLength;
        const uint32_t messageSz = length - kSignatureLength;
        ZEV_ASSERT(messageSz <= msg->messageBody.maxLength());
        msg->messageBody.assign(text, utf8PrefixLength(text, messageSz, msg->messageBody.maxLength()));
        accepted = true;
    }
    zev_free(plain);
    return accepted;
}

}  // namespace chat

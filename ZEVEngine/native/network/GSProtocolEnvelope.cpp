/*
 * Builds the signed envelope of a game-server request. initClientInfo fills the lasting part of
 * gRequest with application, device and system values, and updateClientInfoAccount keeps its
 * account in step with the id network_host gives. buildRequest then replaces the arguments and
 * computes the signature from the URL, identifiers already in the envelope and the suffix setting,
 * so the client information has to be current before it runs. The addKeyValue functions fill the
 * argument lists it copies from.
 */
#include <cstring>
#include <string>

#include "ZEVEngine/native/core/init_params.h"
#include "ZEVEngine/native/core/platform.h"
#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/settings.h"
#include "ZEVEngine/native/core/zev_log.h"
#include "ZEVEngine/native/network/GSProtocol.h"
#include "ZEVEngine/native/network/GSProtocolInternal.h"
#include "ZEVEngine/native/network/network_host.h"
#include "ZEVEngine/native/tools/simple_string.h"
#include "ZEVEngine/native/tools/tools.h"

namespace {

using gs_protocol::ClientInfo;

constexpr const char* kApplicationName = "Korvastellanix";
constexpr const char* kCompanyName = "ZEV Games";
constexpr const char* kApplicationVersion = "2.5.0";
constexpr const char* kOSVendor = "Apple";
constexpr uint32_t kMaxSignedLength = 511;
constexpr uint32_t kMaxCountryCodeLength = 31;

gs_protocol::Request gRequest;
// The signature suffix setting, read once by initClientInfo.
SimpleString<settings::kMaxValueLength + 1> gSignatureSuffix;

const char* platformName() { return platform::isTablet() ? "ioshd" : "ios"; }

// A device value the client information needs; logs which one is missing.
bool readDeviceInfo(platform::DeviceInfoKind kind, const char* name, std::string* out) {
    platform::DeviceText text;
    if (!platform::getDeviceInfo(kind, text)) {
        ZEV_LOG_ERROR("Couldn't fill client info: fail to get platform '%s' param!\n", name);
        return false;
    }
    out->assign(text.c_str());
    return true;
}

bool hasAccountId() { return *network_host::accountId() != 0; }

// Without an account id the device id stands in, and updateClientInfoAccount marks the difference
// in the account's type.
const char* accountIdNow() { return hasAccountId() ? network_host::accountId() : app::getInitParams()->deviceId; }

// The part of the URL that is signed: the URL without the base it begins with.
const char* urlForSignature(const char* url) {
    for (const bool secure : {true, false}) {
        const char* base = GSProtocol::getBaseUrl(secure);
        const size_t length = std::strlen(base);
        // An empty base is skipped because comparing 0 characters would match every URL.
        if (length > 0 && std::strncmp(url, base, length) == 0) return url + length;
    }
    return url;
}

}  // namespace

// Appends without looking for the key, so a repeated key stays in the list twice, in the order
// added. A null key or value becomes an empty one and its given length is ignored.
void addKeyValueBytes(KeyValues& list, const char* key, uint32_t keyLength, const void* value, uint32_t valueLength) {
    gs_protocol::KeyValue* item = list.add_items();
    item->set_key(key ? key : "", key ? keyLength : 0);
    item->set_value(value ? value : "", value ? valueLength : 0);
}

void addKeyValue(KeyValues& list, const char* key, const char* value) {
    addKeyValueBytes(list, key, key ? static_cast<uint32_t>(std::strlen(key)) : 0, value,
                     value ? static_cast<uint32_t>(std::strlen(value)) : 0);
}

void addKeyValueData(KeyValues& list, const char* key, const void* bytes, uint32_t length) {
    addKeyValueBytes(list, key, key ? static_cast<uint32_t>(std::strlen(key)) : 0, bytes, length);
}

void addKeyValueW(KeyValues& list, const char* key, const wchar_t* text) {
    static_assert(sizeof(wchar_t) == 4, "wide texts are sent as 32-bit characters");
    const uint32_t length = text ? static_cast<uint32_t>(std::wcslen(text)) : 0;
    // A text of three characters gives 12 bytes; a null text gives an empty value.
    addKeyValueData(list, key, text, length * 4);
}

void addKeyValueMessage(KeyValues& list, const char* key, const google::protobuf::MessageLite& message) {
    // Kept between calls to reuse its memory. That works because the bytes are copied into the
    // list before the next call, and only while calls come from one thread. The partial form also
    // serialises a message whose required fields are not all set.
    static std::string scratch;
    scratch.clear();
    message.SerializePartialToString(&scratch);
    addKeyValueData(list, key, scratch.data(), static_cast<uint32_t>(scratch.size()));
}

void clearKeyValues(KeyValues& list) { list.clear_items(); }

bool isKeyValuesEmpty(const KeyValues& list) { return list.items_size() == 0; }

namespace GSProtocol {

gs_protocol::Request& _getRequestEnvelope() { return gRequest; }

bool initClientInfo() {
    gSignatureSuffix = settings::get(settings::siRequestSignatureSuffix);
    ClientInfo* info = gRequest.mutable_client_info();
    // This drops the account as well, so updateClientInfoAccount finds none on its next call and
    // fills it anew.
    info->Clear();

    ClientInfo::Env* env = info->mutable_env();
    env->set_type(ClientInfo::ENV_TYPE_1);
    env->set_name(platformName());

    ClientInfo::Application* application = info->mutable_application();
    application->set_name(kApplicationName);
    application->set_company(kCompanyName);
    application->set_version(kApplicationVersion);
    platform::DeviceText bundleId;
    platform::getDeviceInfo(platform::diBundleId, bundleId);
    application->set_bundle_id(bundleId.c_str());

    const EngineInitParams* params = app::getInitParams();
    ClientInfo::Device* device = info->mutable_device();
    device->mutable_device_id()->set_type(ClientInfo::DEVICE_ID_TYPE_APP);
    device->mutable_device_id()->set_id(params->deviceId);
    device->set_advertising_id(params->advertisingId);
    device->set_secondary_device_id(params->secondaryDeviceId);
    // A missing model or vendor ends the setup with false, leaving the record filled only up to
    // this point; the system and location texts below are treated the same way.
    if (!readDeviceInfo(platform::diModel, "DeviceModel", device->mutable_model()) ||
        !readDeviceInfo(platform::diVendor, "DeviceVendor", device->mutable_vendor())) {
        return false;
    }
    platform::DeviceText trackerId;
    // Optional: without a tracker id the field stays unset and the setup goes on.
    if (platform::getInstallTrackerId(trackerId)) device->set_install_tracker_id(trackerId.c_str());

    ClientInfo::OS* os = info->mutable_os();
    os->set_type(ClientInfo::OS_TYPE_1);
    os->set_vendor(kOSVendor);
    if (!readDeviceInfo(platform::diSystemName, "SystemName", os->mutable_name()) ||
        !readDeviceInfo(platform::diSystemVersion, "SystemVersion", os->mutable_version())) {
        return false;
    }

    ClientInfo::Location* location = info->mutable_location();
    return readDeviceInfo(platform::diTimeZone, "TimeZone", location->mutable_time_zone()) &&
           readDeviceInfo(platform::diLocale, "Locale", location->mutable_locale());
}

void updateClientInfoAccount() {
    ClientInfo* info = gRequest.mutable_client_info();
    const char* id = accountIdNow();
    // has_id is tested too, since _setClientInfoLanguage can create an account that has no id yet.
    // With an unchanged id nothing is touched, so a new language has to come through
    // _setClientInfoLanguage.
    if (info->has_account() && info->account().has_id() && info->account().id() == id) return;
    ClientInfo::Account* account = info->mutable_account();
    account->Clear();
    account->set_id(id);
    account->set_type(hasAccountId() ? ClientInfo::ACCOUNT_TYPE_ACCOUNT : ClientInfo::ACCOUNT_TYPE_DEVICE);
    // Clear has removed the language along with the old id, so it is set again.
    _setClientInfoLanguage();
}

void _setClientInfoLanguage() {
    gRequest.mutable_client_info()->mutable_account()->set_language(network_host::languageName());
}

void _setClientInfoCountryCode(const char* countryCode) {
    const size_t length = std::strlen(countryCode);
    gRequest.mutable_client_info()->mutable_location()->set_country_code(
        countryCode, length < kMaxCountryCodeLength ? length : kMaxCountryCodeLength);
}

bool buildRequest(gs_protocol::Request& envelope, const char* url, const KeyValues& args) {
    // The envelope is reused from request to request; without this the arguments of the previous
    // one would be sent again.
    envelope.clear_args();
    for (const gs_protocol::KeyValue& item : args.items()) {
        gs_protocol::KeyValue* copy = envelope.add_args();
        copy->set_key(item.key());
        copy->set_value(item.value());
    }

    const char* signedUrl = urlForSignature(url);
    // A URL equal to its base would leave no path to sign.
    ZEV_ASSERT(*signedUrl);
    const ClientInfo& info = envelope.client_info();
    // Cut at the signature text's limit before hashing.
    SimpleString<kMaxSignedLength + 1> text;
    // Appends at most what still fits: with room for 5 characters a part of 10 adds its first 5,
    // and the parts after it add nothing. The explicit length keeps the format from reading past
    // the part.
    const auto add = [&text](const char* part, size_t length) {
        const uint32_t room = text.capacity() - text.length();
        if (room > 0) text.appendFormat("%.*s", static_cast<int>(length < room ? length : room), part);
    };
    // A base ending in "/" leaves "login" where one without it leaves "/login"; both are signed as
    // "/login".
    if (*signedUrl != '/') add("/", 1);
    add(signedUrl, std::strlen(signedUrl));
    // The hash depends on the order of the parts: path, platform name, account id, device id,
    // suffix.
    add(info.env().name().data(), info.env().name().size());
    add(info.account().id().data(), info.account().id().size());
    add(info.device().device_id().id().data(), info.device().device_id().id().size());
    add(gSignatureSuffix.c_str(), gSignatureSuffix.length());

    // An MD5 hash is 32 hexadecimal digits; the 33rd character is the terminator, which is not put
    // into the envelope.
    char signature[33];
    getMD5String(text.c_str(), static_cast<int32_t>(text.length()), signature);
    envelope.set_signature(signature, 32);
    // False when a required field of the envelope or of a message inside it is unset.
    return envelope.IsInitialized();
}

}  // namespace GSProtocol

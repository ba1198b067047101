#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>

#include "ZEVEngine/native/core/prerequisites.h"
#include "ZEVEngine/native/core/zev_log.h"

// Type numbers of a UniParam.
enum UniParamType : int32_t {
    uptNone = 0,
    uptInt = 1,
    uptFloat = 4,
    uptDouble = 5,
    uptBool = 6,
    uptString = 7,
    uptWString = 8,
};

// A typed value of at most N bytes: 40 for user-action arguments, 1,024 for page parameters.
template <uint32_t N>
struct UniParam {
    static_assert(N >= sizeof(double), "a UniParam holds at least a double");

    int32_t type = uptNone;
    alignas(wchar_t) uint8_t data[N] = {};
    uint32_t dataSize = 0;

    // Copies text and its terminator (len -1: measure it); a null, empty or too long text leaves the value empty.
    // The caller sets the type.
    void createFromString(const char* text, int32_t len = -1) { copyText(text, len); }
    void createFromWString(const wchar_t* text, int32_t len = -1) { copyText(text, len); }

    void setInt(int32_t value) { setValue(uptInt, value); }
    void setFloat(float value) { setValue(uptFloat, value); }
    void setDouble(double value) { setValue(uptDouble, value); }
    void setBool(bool value) { setValue(uptBool, value); }
    void setString(const char* text) {
        type = uptString;
        createFromString(text);
    }

    int32_t getInt() const { return getValue<int32_t>(); }
    float getFloat() const { return getValue<float>(); }
    double getDouble() const { return getValue<double>(); }
    bool getBool() const { return getValue<uint8_t>() != 0; }
    // The text of a text value, else "".
    const char* getString() const {
        return type == uptString && dataSize > 0 ? reinterpret_cast<const char*>(data) : "";
    }
    const wchar_t* getWString() const {
        if (type != uptWString || dataSize < sizeof(wchar_t)) return L"";
        return reinterpret_cast<const wchar_t*>(data);
    }

    // Stores a plain record of the caller's own type.
    template <typename T>
    void setRecord(int32_t recordType, const T& value) {
        static_assert(sizeof(T) <= N && std::is_trivially_copyable_v<T>, "record does not fit a UniParam");
        setValue(recordType, value);
    }
    // Reads a record; a value smaller than the record raises "ds >= sizeof(T)" and the bytes are read all the same.
    template <typename T>
    T getRecord() const {
        static_assert(sizeof(T) <= N && std::is_trivially_copyable_v<T>, "record does not fit a UniParam");
        const uint32_t ds = dataSize;
        ZEV_ASSERT(ds >= sizeof(T));
        T value;
        std::memcpy(&value, data, sizeof(T));
        return value;
    }

private:
    template <typename T>
    void setValue(int32_t valueType, const T& value) {
        type = valueType;
        std::memcpy(data, &value, sizeof(T));
        dataSize = sizeof(T);
    }

    // A value smaller than the type raises "!\"Data size invalid!\"" and answers 0.
    template <typename T>
    T getValue() const {
        if (dataSize < sizeof(T)) {
            ZEV_ASSERT(!"Data size invalid!");
            return T(0);
        }
        T value;
        std::memcpy(&value, data, sizeof(T));
        return value;
    }

    template <typename C>
    void copyText(const C* text, int32_t len) {
        constexpr uint32_t maxChars = N / sizeof(C);
        dataSize = 0;
        if (!text || !*text) return;
        const size_t length = len < 0 ? std::char_traits<C>::length(text) : static_cast<size_t>(len);
        if (length >= maxChars) {
            ZEV_LOG(elError, "String for UniParam is too long (%d), max len is %d", static_cast<int>(length),
                    static_cast<int>(maxChars - 1));
            return;
        }
        std::memcpy(data, text, length * sizeof(C));
        reinterpret_cast<C*>(data)[length] = 0;
        dataSize = static_cast<uint32_t>((length + 1) * sizeof(C));
    }
};

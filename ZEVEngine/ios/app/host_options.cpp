/*
 * Reads the command line as pairs of name and value into HostOptions, stopping at the first
 * unknown name, missing value or bad value. Options with a field of their own are matched by name
 * in parseOptions; engine settings go through a table that joins each name to a setting id and a
 * check. Values are written straight into the caller's options, so after a failure these keep what
 * was read before it. When an option is repeated, the later value wins.
 */
#include "ZEVEngine/ios/app/host_options.h"

#include <charconv>
#include <cstring>

namespace host {

namespace {

// Takes the whole text or fails: from_chars skips no leading space or "+", and rest must reach the
// end, so "", "+5" and "60fps" are refused. The comparison with 0 also refuses "nan" for a double.
// A false answer may still have changed value, as "-5" does.
template <typename T>
bool parseNumber(const char* text, T& value) {
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end && value >= 0;
}

// parseNumber already refuses negative numbers, so only 0 and 1 remain; "01" passes as 1.
bool parseFlag(const char* text, int& flag) { return parseNumber(text, flag) && flag <= 1; }

// "WxH" in points, each side from 1 to kMaxScreenSide.
bool parseScreenSize(const char* text, int32_t& width, int32_t& height) {
    // The split is at the first "x": "1024x768" gives "1024" and "768", while "10x20x30" fails
    // because "20x30" is not a number to its end. The caller's sides are written only once both
    // are good.
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    const std::string w(text, x);
    int32_t parsedWidth = 0;
    int32_t parsedHeight = 0;
    if (!parseNumber(w.c_str(), parsedWidth) || !parseNumber(x + 1, parsedHeight)) return false;
    if (parsedWidth < 1 || parsedHeight < 1 || parsedWidth > kMaxScreenSide || parsedHeight > kMaxScreenSide)
        return false;
    width = parsedWidth;
    height = parsedHeight;
    return true;
}

// "http://" or "https://", a host, and a path ending with "/".
bool isBaseUrl(const std::string& text) {
    if (!text.starts_with("http://") && !text.starts_with("https://")) return false;
    const size_t host = text.find("://") + 3;
    return text.size() > host + 1 && text[host] != '/' && text.ends_with("/") &&
           text.find_first_of(" \t\r\n") == std::string::npos;
}

// A host name or address with an optional port: the define service's URL is built around it.
bool isHost(const std::string& text) {
    // Each of these characters would end the host part of a URL or, like "@", turn the text before
    // it into user information. A colon is let through for the port.
    return !text.empty() && text.find_first_of("/?#@ \t\r\n") == std::string::npos;
}

bool isFlag(const std::string& text) { return text == "0" || text == "1"; }

// Spaces are allowed, unlike in a URL or a host.
bool isPath(const std::string& text) { return !text.empty() && text.find_first_of("\r\n") == std::string::npos; }

// Decimal digits only, as a count setting reads them.
bool isCount(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

struct SettingOption {
    const char* name;
    settings::SettingId id;
    bool (*isValid)(const std::string&);
};

// A new row is enough to have a setting parsed; the help text in usage() is separate and must be
// changed by hand.
constexpr SettingOption kSettingOptions[] = {
    {"--game-server", settings::siGameServerUrl, isBaseUrl},
    {"--game-server-secure", settings::siGameServerSecureUrl, isBaseUrl},
    {"--define-host", settings::siDefineServiceHost, isHost},
    {"--offline-tutorial", settings::siOfflineTutorial, isFlag},
    {"--chat-host", settings::siChatHost, isHost},
    {"--chat-ca-file", settings::siChatCAFile, isPath},
    {"--script-frame-budget", settings::siScriptFrameBudget, isCount},
    {"--script-load-budget", settings::siScriptLoadBudget, isCount},
};

const SettingOption* findSettingOption(const std::string& name) {
    for (const SettingOption& option : kSettingOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
    // Every option takes exactly one value, and the value is not checked for looking like an
    // option: "--data --frames" names a folder "--frames".
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            error = "missing value of " + name;
            return false;
        }
        const char* value = argv[i + 1];
        bool valid = true;
        if (name == "--data") {
            options.dataFolder = value;
        } else if (name == "--documents") {
            options.documentsFolder = value;
        } else if (name == "--caches") {
            options.cachesFolder = value;
        } else if (name == "--frames") {
            valid = parseNumber(value, options.limits.maxFrames);
        } else if (name == "--seconds") {
            valid = parseNumber(value, options.limits.maxSeconds);
        } else if (name == "--fps") {
            // Zero is refused because the host divides 1.0 by this rate to get the frame interval.
            valid = parseNumber(value, options.framesPerSecond) && options.framesPerSecond > 0.0;
        } else if (name == "--window") {
            int flag = 0;
            valid = parseFlag(value, flag);
            // wmAuto cannot be asked for here; it stays only while the option is absent.
            options.window = flag ? wmOn : wmOff;
        } else if (name == "--window-size") {
            valid = parseScreenSize(value, options.screenWidth, options.screenHeight);
        } else if (name == "--screenshot") {
            options.screenshot = value;
            valid = !options.screenshot.empty();
        } else if (name == "--metal") {
            int flag = 0;
            valid = parseFlag(value, flag);
            options.metalAllowed = flag != 0;
        } else if (name == "--tablet") {
            int flag = 0;
            valid = parseFlag(value, flag);
            options.tablet = flag != 0;
        } else if (const SettingOption* setting = findSettingOption(name)) {
            valid = setting->isValid(value) && std::strlen(value) <= settings::kMaxValueLength;
            if (valid) options.settings[setting->id] = value;
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!valid) {
            error = "bad value of " + name + ": " + value;
            return false;
        }
    }
    return true;
}

const char* usage() {
    return "usage: zev_client [--data DIR] [--documents DIR] [--caches DIR] [--frames N] [--seconds S] [--fps N]\n"
           "                  [--window 0|1] [--window-size WxH] [--screenshot FILE.png] [--metal 0|1] [--tablet 0|1]\n"
           "                  [--game-server URL] [--game-server-secure URL] [--define-host HOST[:PORT]]\n"
           "                  [--offline-tutorial 0|1] [--chat-host HOST] [--chat-ca-file FILE.pem]\n"
           "  runs until SIGINT or SIGTERM, the window is closed, or N frames or S seconds have run (0: no limit);\n"
           "  a window is shown when a display exists unless --window says otherwise; the screen is 1024x768 points\n"
           "  unless --window-size says otherwise\n";
}

}  // namespace host

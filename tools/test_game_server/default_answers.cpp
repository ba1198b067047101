/*
 * Builds the property list texts for the define service and the application start as plain
 * strings, keeping no state.
 */
#include "tools/test_game_server/default_answers.h"

#include <initializer_list>
#include <utility>

namespace test_game_server {

namespace {

const char* const kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\">\n";

// Writes the pairs in the order given and unescaped; an empty list yields no text, which leaves an
// empty dictionary in plistDictionary.
std::string entries(const std::initializer_list<std::pair<std::string, std::string>>& values, const std::string& indent) {
    std::string text;
    for (const auto& [key, value] : values) {
        text += indent + "<key>" + key + "</key>\n" + indent + "<string>" + value + "</string>\n";
    }
    return text;
}

std::string plistDictionary(const std::initializer_list<std::pair<std::string, std::string>>& values) {
    return std::string(kPlistHead) + "<dict>\n" + entries(values, "\t") + "</dict>\n</plist>\n";
}

}  // namespace

std::string defineAnswer(const std::string& baseUrl, const std::string& secureBaseUrl) {
    return plistDictionary({{"url", baseUrl}, {"url_secure", secureBaseUrl}});
}

std::string applicationStartAnswer(const support::RecordedRequest& request, const std::string& accountId) {
    // Only the exact value "1" asks for an account; any other gets an empty dictionary. The id
    // sits one dictionary deeper, hence the two tabs.
    if (request.arg("generate_account_id") != "1") return plistDictionary({});
    return std::string(kPlistHead) + "<dict>\n\t<key>generate_account</key>\n\t<dict>\n" +
           entries({{"id", accountId}}, "\t\t") + "\t</dict>\n</dict>\n</plist>\n";
}

}  // namespace test_game_server

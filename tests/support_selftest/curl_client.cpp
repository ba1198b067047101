/*
 * Makes one blocking HTTP transfer per call on a new libcurl handle, so no option or connection
 * carries over between calls. Callbacks collect the body and raw headers into the result and feed
 * a PUT body from an Upload cursor.
 */
#include "tests/support_selftest/curl_client.h"

#include <algorithm>
#include <cctype>

namespace {

// libcurl delivers data in pieces without a terminating zero, and takes any return value other
// than the full size as a write error.
size_t appendTo(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct Upload {
    const std::string* bytes;
    size_t sent = 0;
};

// Copies as much as fits and advances the cursor. A 14-byte body in a larger buffer returns 14,
// then 0, which ends the upload.
size_t readFrom(char* buffer, size_t size, size_t count, void* source) {
    Upload& upload = *static_cast<Upload*>(source);
    const size_t n = std::min(size * count, upload.bytes->size() - upload.sent);
    std::copy_n(upload.bytes->data() + upload.sent, n, buffer);
    upload.sent += n;
    return n;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// Ignores case. The added CRLF means the given text must reach the end of a header line.
bool CurlResult::hasHeader(const std::string& line) const {
    return lowered(headers).find(lowered(line) + "\r\n") != std::string::npos;
}

CurlResult perform(const CurlCall& call) {
    CurlResult result;
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const std::string& header : call.headers) {
        headers = curl_slist_append(headers, header.c_str());
    }
    Upload upload{&call.body};
    // libcurl copies string options such as the URL, but not the header list or POST data, which
    // must last until the transfer is done.
    curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, call.timeoutMs);
    // Keeps libcurl from using signals for timeouts, which is needed in programs with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name in the URL.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!call.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, call.caFile.c_str());
    }
    if (call.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    } else if (call.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (call.method == "PUT") {
        // As the stream transport uploads: no length announced in advance.
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFrom);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    }
    result.code = curl_easy_perform(curl);
    // Read even after a failed transfer: a body cut short still has its status code and announced
    // length.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpCode);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &result.contentLength);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

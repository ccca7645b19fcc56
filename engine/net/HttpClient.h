#pragma once
// HTTP POSTs that never block a frame: libcurl's multi interface, driven once per frame from the player loop
// (Install adds the callback). Each request's completion runs on the main thread, inside Poll. TLS peer and
// host verification stay on for every request. Nothing of a request (headers, body) is ever logged here, and
// libcurl's verbose output stays off, so credentials in headers cannot reach the log.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    long timeoutSeconds = 30;
};

enum class HttpResult {
    Success,          // an answer with a status below 400
    ConnectionError,  // no answer: refused, unreachable, TLS failure, time-out
    ProtocolError,    // an answer with a status of 400 or more
    DataError,        // the answer could not be read completely
};

struct HttpResponse {
    HttpResult result = HttpResult::ConnectionError;
    long status = 0;    // 0 without an answer
    std::string error;  // readable text for anything but Success
    std::string body;
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

class HttpClient {
public:
    // Adds the per-frame poll to the player loop (early in the frame). Idempotent.
    static void Install();
    // Starts a POST; `done` runs on the main thread during a later Poll (never inside Post). Returns false
    // and calls nothing when libcurl cannot even set the request up (the reason is logged).
    static bool Post(HttpRequest request, HttpCompletion done);
    // Moves every transfer forward without waiting and runs the completions of those that ended.
    static void Poll();
    // Transfers started and not yet completed.
    static int InFlight();
    // Polls, sleeping in libcurl's own wait between polls, until nothing is in flight or `seconds` (real
    // time) have passed. For the way out of the program. True when everything completed.
    static bool WaitForAll(double seconds);
    // Aborts what is in flight without running completions and frees libcurl (program exit, tests).
    static void Shutdown();

    // RFC 3986 percent-encoding: letters, digits and "-._~" stay, every other byte becomes %XX.
    static std::string PercentEncode(std::string_view text);
    // An application/x-www-form-urlencoded body: every name and value percent-encoded, joined by '&' and '='.
    static std::string FormBody(const FormFields& fields);
    // Standard Base64 with padding.
    static std::string Base64(std::string_view bytes);
};

}  // namespace eng::net

/*
 * Runs HTTP POSTs through one shared libcurl multi handle, without a thread of its own. Post
 * builds a Transfer, hands its easy handle to the multi handle and stores it in a map keyed by
 * that handle. Poll moves the transfers forward, takes finished ones out of the map, turns the
 * libcurl result into an HttpResponse and runs the completion. All functions share the one State
 * without locking, so they belong on a single thread. After Shutdown, Post can start again by
 * itself, but the per-frame poll needs another Install.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <unordered_map>

namespace eng::net {
namespace {

// Everything one request needs while libcurl works on it. It has no destructor that frees the
// libcurl members, so Release must run before it is dropped. It is held by unique_ptr because
// libcurl keeps raw pointers to it, to its body and to its error buffer; the address must not
// change when the map grows.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // kept alive for libcurl until the transfer ends
    std::string reply;
    HttpCompletion done;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct State {
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    // 0 means that no callback is installed.
    int pollToken = 0;
};

State& S() {
    static State state;
    return state;
}

// Creates the multi handle on first use and again after Shutdown. The global initialisation is
// remembered separately and happens once; if either step fails, the next call tries it again.
bool EnsureMulti() {
    State& s = S();
    if (s.multi) return true;
    static bool globalDone = false;
    if (!globalDone) {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log::Error("http: libcurl could not be initialised");
            return false;
        }
        globalDone = true;
    }
    s.multi = curl_multi_init();
    if (!s.multi) Log::Error("http: libcurl could not make a multi handle");
    return s.multi != nullptr;
}

// libcurl may call this many times for one answer, so the pieces are appended. Returning any other
// number than the bytes offered would make libcurl abort the transfer with a write error.
size_t WriteReply(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->reply.append(data, size * count);
    return size * count;
}

// Takes the easy handle out of the multi handle before cleaning it up, the order libcurl requires.
// The header list goes last because the easy handle refers to it until then. Nulling the pointers
// makes a second call harmless.
void Release(std::unique_ptr<Transfer>& transfer) {
    if (transfer->easy) {
        curl_multi_remove_handle(S().multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
    curl_slist_free_all(transfer->headers);
    transfer->easy = nullptr;
    transfer->headers = nullptr;
}

// Needs the easy handle alive, so it must run before Release. It moves the reply out of the
// transfer, which leaves the transfer without a body.
HttpResponse ResponseOf(Transfer& transfer, CURLcode code) {
    HttpResponse response;
    response.body = std::move(transfer.reply);
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    // The buffer holds libcurl's detailed message when there is one; otherwise the general text
    // for the code is used.
    const std::string text =
        transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer : curl_easy_strerror(code);
    // For libcurl a 404 is a completed transfer, so the status is checked separately: 404 gives
    // ProtocolError with the text "HTTP/1.1 404". Redirects are not followed, so a 302 ends up as
    // Success.
    if (code == CURLE_OK) {
        if (response.status >= 400) {
            response.result = HttpResult::ProtocolError;
            response.error = fmt::format("HTTP/1.1 {}", response.status);
        } else {
            response.result = HttpResult::Success;
        }
    } else if (response.status > 0 && (code == CURLE_WRITE_ERROR || code == CURLE_RECV_ERROR ||
                                       code == CURLE_PARTIAL_FILE || code == CURLE_BAD_CONTENT_ENCODING)) {
        response.result = HttpResult::DataError;
        response.error = text;
    } else {
        response.result = HttpResult::ConnectionError;
        response.error = text;
    }
    return response;
}

}  // namespace

void HttpClient::Install() {
    State& s = S();
    if (s.pollToken) return;
    s.pollToken = PlayerLoop::AddCallback(
        LoopPhase::EarlyUpdate, [] { Poll(); }, -500);
}

bool HttpClient::Post(HttpRequest request, HttpCompletion done) {
    if (!EnsureMulti()) return false;
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        Log::Error("http: libcurl could not make a request");
        return false;
    }
    transfer->body = std::move(request.body);
    transfer->done = std::move(done);
    for (const std::string& header : request.headers) {
        // On failure curl_slist_append returns null and leaves the old list intact. Keeping the
        // result apart until it is checked lets Release still free that list.
        curl_slist* grown = curl_slist_append(transfer->headers, header.c_str());
        if (!grown) {
            Release(transfer);
            Log::Error("http: out of memory for the request's headers");
            return false;
        }
        transfer->headers = grown;
    }
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy this buffer, hence the body living in the Transfer. The explicit size
    // lets it contain zero bytes. The URL is different: libcurl copies it, so request may go away.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteReply);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    // Covers the whole transfer, connecting included; 0 means no limit to libcurl. Connecting has
    // its own limit of 10 seconds.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Only the web's own schemes; a redirect may not lead anywhere else either.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    if (curl_multi_add_handle(S().multi, easy) != CURLM_OK) {
        Release(transfer);
        Log::Error("http: libcurl refused the request");
        return false;
    }
    S().transfers.emplace(easy, std::move(transfer));
    return true;
}

void HttpClient::Poll() {
    State& s = S();
    if (!s.multi || s.transfers.empty()) return;
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    // One call to curl_multi_perform can finish several transfers, so the queue is read until it
    // is empty.
    while (CURLMsg* message = curl_multi_info_read(s.multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = s.transfers.find(message->easy_handle);
        if (it == s.transfers.end()) continue;
        // The transfer leaves the map before its completion runs. The completion may then call
        // Post, which changes the map, and InFlight no longer counts this request.
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        s.transfers.erase(it);
        // The result is read from the message before Release, because removing the easy handle
        // invalidates the message.
        const HttpResponse response = ResponseOf(*transfer, message->data.result);
        Release(transfer);
        if (transfer->done) {
            RunGuarded("HttpClient completion", nullptr, [&] { transfer->done(response); });
        }
    }
}

int HttpClient::InFlight() {
    return static_cast<int>(S().transfers.size());
}

bool HttpClient::WaitForAll(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Poll();
    // Completions run inside Poll and may post again; those new requests are waited for too. With
    // seconds at 0 or below there is one poll, then false if anything is left.
    while (InFlight() > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        // Wakes early on network activity and sleeps at most 50 ms. With less than a millisecond
        // left the wait truncates to 0 and returns at once.
        curl_multi_poll(S().multi, nullptr, 0, static_cast<int>(std::min<long long>(leftMs, 50)), nullptr);
        Poll();
    }
    return true;
}

void HttpClient::Shutdown() {
    State& s = S();
    // Release needs the multi handle, so the transfers go first and the handle is freed
    // afterwards. The stored completions are destroyed without being called.
    for (auto& [easy, transfer] : s.transfers) Release(transfer);
    s.transfers.clear();
    if (s.multi) curl_multi_cleanup(s.multi);
    s.multi = nullptr;
    if (s.pollToken) PlayerLoop::RemoveCallback(s.pollToken);
    s.pollToken = 0;
}

std::string HttpClient::PercentEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Read as unsigned char so that bytes from 0x80 up give valid table indices. A space becomes
    // "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string HttpClient::FormBody(const FormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // The body is non-empty after the first field even if its name and value are empty, since
        // '=' is added regardless. Fields a = "1 2" and b = "" give "a=1%202&b=".
        if (!body.empty()) body.push_back('&');
        body += PercentEncode(name);
        body.push_back('=');
        body += PercentEncode(value);
    }
    return body;
}

std::string HttpClient::Base64(std::string_view bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Three bytes form 24 bits, cut into four 6-bit indices: "Man" is 0x4D616E, giving 19, 22, 5,
    // 46 and so "TWFu". The test adds to i instead of subtracting from the size, which would wrap
    // for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes remain and the missing ones count as zero bits, with '=' filling the
        // group to four: "M" gives "TQ==" and "Ma" gives "TWE=".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

}  // namespace eng::net

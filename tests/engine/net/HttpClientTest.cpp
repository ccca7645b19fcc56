/*
 * Exercises the HTTP client from its text encoders up to real transfers against a local recording
 * server. Post starts a request and returns, and the callback runs later, while WaitForAll or the
 * player loop drives the transfer. Callbacks capture locals by reference, so a test has to finish
 * its transfers before those locals go out of scope. The tests that send requests end with
 * Shutdown, so that client state does not carry over into the next one.
 */
#include "engine/net/HttpClient.h"

#include "engine/core/PlayerLoop.h"
#include "support/RecordingServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using eng::net::HttpClient;
using eng::net::HttpResponse;
using eng::net::HttpResult;

// Gives each test its own folder, named after it. It must be called while a test is running,
// because gtest has no current test info otherwise.
std::filesystem::path Folder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(SKIMMER_TEST_TMP) / "http" / info->name();
}

TEST(HttpClientTest, PercentEncodingKeepsOnlyUnreservedCharacters) {
    // Encoding works on bytes, so a two-byte UTF-8 character becomes two escapes. The case with a
    // zero byte passes its length explicitly, since a plain literal would end at that byte.
    const std::pair<std::string, std::string> cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"x@y.z&ListID=1", "x%40y.z%26ListID%3D1"},
        {"+/?#%", "%2B%2F%3F%23%25"},
        {"\xc3\xa9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HttpClient::PercentEncode(in), out) << in;
    // A space becomes %20 and not +, and an empty value keeps its equals sign.
    EXPECT_EQ(HttpClient::FormBody({{"a b", "c&d"}, {"e", ""}}), "a%20b=c%26d&e=");
}

TEST(HttpClientTest, Base64MatchesTheStandardAlphabetWithPadding) {
    // Three bytes make four characters; one byte left over gives two characters and ==, two give
    // three and =.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe", "//4="},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HttpClient::Base64(in), out) << in;
}

TEST(HttpClientTest, APostCompletesDuringALaterPollWithStatusAndBody) {
    testsupport::RecordingServer server(Folder());
    // Each entry is a status code followed by the body to send, used in order.
    server.AnswerWith({"201 {\"message\":\"made\"}", "503 busy"});
    std::vector<HttpResponse> answers;
    for (int i = 0; i < 2; ++i) {
        eng::net::HttpRequest request;
        request.url = server.Url() + "/x";
        request.headers = {"Content-Type: text/plain"};
        request.body = "body" + std::to_string(i);
        ASSERT_TRUE(HttpClient::Post(request, [&](const HttpResponse& r) { answers.push_back(r); }));
        // Posting never waits, and nothing completes inside Post.
        EXPECT_EQ(answers.size(), static_cast<size_t>(i));
        // Finishing each request before the next one keeps the answers paired with the server's
        // list.
        ASSERT_TRUE(HttpClient::WaitForAll(10.0));
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].result, HttpResult::Success);
    EXPECT_EQ(answers[0].status, 201);
    EXPECT_EQ(answers[0].body, "{\"message\":\"made\"}");
    // An error status still counts as an answer, so its code and body reach the callback.
    EXPECT_EQ(answers[1].result, HttpResult::ProtocolError);
    EXPECT_EQ(answers[1].status, 503);
    EXPECT_EQ(answers[1].body, "busy");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/x");
    EXPECT_EQ(requests[0].contentType, "text/plain");
    EXPECT_EQ(requests[0].body, "body0");
    HttpClient::Shutdown();
}

TEST(HttpClientTest, RefusedConnectionsAndOtherSchemesAreConnectionErrors) {
    for (const std::string& url : {testsupport::RefusingUrl() + "/x", std::string("file:///etc/passwd"),
                                   std::string("https://127.0.0.1:9/")}) {
        // Stays empty unless the callback runs, which separates a missing answer from a failed
        // one.
        std::optional<HttpResponse> answer;
        // Post accepts even these addresses; the failure is reported through the callback.
        ASSERT_TRUE(HttpClient::Post({url, {}, "", 5}, [&](const HttpResponse& r) { answer = r; })) << url;
        ASSERT_TRUE(HttpClient::WaitForAll(10.0));
        ASSERT_TRUE(answer.has_value()) << url;
        EXPECT_EQ(answer->result, HttpResult::ConnectionError) << url;
        // No HTTP response arrived, so there is no status to report.
        EXPECT_EQ(answer->status, 0) << url;
        EXPECT_FALSE(answer->error.empty()) << url;
    }
    HttpClient::Shutdown();
}

// An https address always goes through TLS: a server that answers in plain HTTP gets no request body, and
// the failed handshake is a connection error (which telemetry keeps its batch for).
TEST(HttpClientTest, HttpsNeverFallsBackToPlainHttp) {
    testsupport::RecordingServer server(Folder());
    std::string url = server.Url();
    // Replaces the four letters of the scheme and keeps the host and port, so the TLS attempt
    // reaches the plain server.
    url.replace(0, 4, "https");
    std::optional<HttpResponse> answer;
    ASSERT_TRUE(HttpClient::Post({url + "/events", {}, "secret body", 5},
                                 [&](const HttpResponse& r) { answer = r; }));
    ASSERT_TRUE(HttpClient::WaitForAll(10.0));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, HttpResult::ConnectionError);
    EXPECT_FALSE(answer->error.empty());
    // The server must not have recorded a request, so the body was never sent in the clear.
    EXPECT_TRUE(server.Requests().empty());
    HttpClient::Shutdown();
}

TEST(HttpClientTest, TheLoopDrivesTransfers) {
    testsupport::RecordingServer server(Folder());
    eng::PlayerLoop::ResetForTests();
    // Hooks the client into the player loop, which is what moves the transfer along here in place
    // of WaitForAll.
    HttpClient::Install();
    bool done = false;
    ASSERT_TRUE(
        HttpClient::Post({server.Url() + "/loop", {}, "x", 5}, [&](const HttpResponse&) { done = true; }));
    // Bounded so that a stuck transfer fails the test after roughly two seconds or more instead of
    // hanging it.
    for (int frame = 0; frame < 2000 && !done; ++frame) {
        eng::PlayerLoop::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    HttpClient::Shutdown();
    eng::PlayerLoop::ResetForTests();
}

}  // namespace

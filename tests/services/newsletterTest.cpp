/*
 * Runs the sign-up form against a recording server and checks what it sends, what it logs and
 * whether the input object stays active. Each test may queue answers on the server, then passes an
 * address to the form and waits for the HTTP client before reading the recorded requests. A full
 * sign-up takes two posts, one creating a contact and one adding it to a list, and the second
 * depends on the answer to the first. The fixture also collects log lines and searches them for
 * the credential after each test.
 */
#include "services/newsletter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Settings.h"
#include "support/RecordingServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kCredential = "0123456789abcdef0123456789abcdef:fedcba9876543210fedcba9876543210";

class NewsletterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder carries the test's name, so tests don't share server files, and clearing it
        // drops what an earlier run left.
        folder = std::filesystem::path(SKIMMER_TEST_TMP) / "newsletter" / info->name();
        std::filesystem::remove_all(folder);
        eng::PlayerLoop::ResetForTests();
        eng::Settings::Clear();
        server = std::make_unique<testsupport::RecordingServer>(folder / "server");
        // The host ends in a slash, while the expected request paths start with a single one, so
        // joining the two must not double it.
        eng::Settings::Set("mailingList.host", server->Url() + "/");
        eng::Settings::Set("mailingList.credential", kCredential);
        eng::Settings::Set("mailingList.listId", "77");
        auto& scene = eng::SceneManager::GetActiveScene();
        form = scene.CreateGameObject("Newsletter")->AddComponent<newsletter>();
        input = scene.CreateGameObject("EmailInput");
        form->inputField = input;
        // The listener captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Each line is copied, as the view may not outlive the call.
        logToken =
            eng::Log::AddListener([this](eng::LogLevel, std::string_view line) { log.emplace_back(line); });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        // Outstanding requests get up to five seconds to finish before the loop and the client
        // they use are taken down.
        eng::net::HttpClient::WaitForAll(5.0);
        eng::PlayerLoop::ResetForTests();
        eng::net::HttpClient::Shutdown();
        eng::Settings::Clear();
        eng::Log::RemoveListener(logToken);
        eng::Log::SetQuiet(false);
        // The credential is in no log line, in the clear or encoded.
        const std::string encoded = eng::net::HttpClient::Base64(kCredential);
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
            // Sixteen Base64 characters encode exactly the first twelve bytes, so this prefix is
            // the same whatever text follows the credential.
            EXPECT_EQ(line.find(encoded.substr(0, 16)), std::string::npos) << line;
        }
    }
    // A failed ASSERT here returns from this helper only; the calling test goes on, with the
    // failure recorded.
    void SignUp(const std::string& address) {
        form->getEmailInGame(address);
        ASSERT_TRUE(eng::net::HttpClient::WaitForAll(10.0));
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path folder;
    std::unique_ptr<testsupport::RecordingServer> server;
    newsletter* form = nullptr;
    eng::GameObject* input = nullptr;
    std::vector<std::string> log;
    int logToken = 0;
};

TEST_F(NewsletterTest, TwoFormPostsWithBasicAuthorizationAndTheContactIdOfTheFirstAnswer) {
    // Answers are used in request order, each a status followed by an optional body. The ID 4711
    // in the first must come back as ContactID in the second post.
    server->AnswerWith({"201 {\"Count\":1,\"Data\":[{\"ID\":4711,\"Email\":\"a@b.example\"}]}", "201 {}"});
    SignUp("a@b.example");
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string auth = "Basic " + eng::net::HttpClient::Base64(kCredential);
    EXPECT_EQ(requests[0].path, "/v3/REST/contact");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].authorization, auth);
    EXPECT_EQ(requests[0].body, "IsExcludedFromCampaigns=false&Name=Demo%20Sign-up&Email=a%40b.example");
    EXPECT_EQ(requests[1].path, "/v3/REST/listrecipient");
    EXPECT_EQ(requests[1].authorization, auth);
    EXPECT_EQ(requests[1].body, "IsUnsubscribed=false&ContactID=4711&ContactAlt=a%40b.example&ListID=77");
    EXPECT_TRUE(Logged("Contact created"));
    EXPECT_TRUE(Logged("Contact added to list"));
    EXPECT_FALSE(input->activeSelf());
}

TEST_F(NewsletterTest, AHostileAddressIsSentEncodedAndAddsNoField) {
    // The & and = of the address must arrive as %26 and %3D, so ListID=1 stays part of the Email
    // value and the configured 77 remains the only list. With no contact ID queued, the second
    // post leaves ContactID out.
    SignUp("x@y.z&ListID=1");
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body,
              "IsExcludedFromCampaigns=false&Name=Demo%20Sign-up&Email=x%40y.z%26ListID%3D1");
    EXPECT_EQ(requests[1].body, "IsUnsubscribed=false&ContactAlt=x%40y.z%26ListID%3D1&ListID=77");
}

TEST_F(NewsletterTest, AnAddressIsTrimmedAndPlainlyWrongOnesSendNothing) {
    SignUp("  \ta@b.example \n");
    ASSERT_EQ(server->Requests().size(), 2u);
    EXPECT_NE(server->Requests()[0].body.find("Email=a%40b.example"), std::string::npos);

    // Each entry breaks one rule, such as a missing or second @, an empty domain label, or a
    // space, quote or control character. The \x01 escape ends at the m, which is no hex digit.
    const char* wrong[] = {"",
                           "   ",
                           "no-at-sign",
                           "a@b",
                           "@b.example",
                           "a@@b.example",
                           "a@b.example@c.example",
                           "a b@c.example",
                           "a@.example",
                           "a@b..example",
                           "a@b.example.",
                           "a\"@b.example",
                           "a@b.exa\x01mple"};
    for (const char* address : wrong) {
        // The predicate is checked directly, then the whole form, so a form that skipped the check
        // would show up in the request count.
        EXPECT_FALSE(newsletter::LooksLikeEmailAddress(newsletter::Trimmed(address))) << address;
        SignUp(address);
    }
    // Still the two requests of the valid sign-up above.
    EXPECT_EQ(server->Requests().size(), 2u);
    EXPECT_TRUE(Logged("newsletter: that is not an e-mail address; nothing sent"));
}

TEST_F(NewsletterTest, FailedContactCreationSendsNoSecondRequestAndKeepsTheInput) {
    server->AnswerWith({"401 {\"ErrorMessage\":\"API key authentication/authorization failure\"}"});
    SignUp("a@b.example");
    EXPECT_EQ(server->Requests().size(), 1u);
    EXPECT_TRUE(Logged("HTTP/1.1 401"));
    EXPECT_FALSE(Logged("Contact created"));
    EXPECT_TRUE(input->activeSelf());
}

TEST_F(NewsletterTest, AFailedListCallStillHidesTheInput) {
    // The ID is a quoted string here and a number in the first test; both forms must be accepted.
    server->AnswerWith({"201 {\"Data\":[{\"ID\":\"12\"}]}", "500"});
    SignUp("a@b.example");
    ASSERT_EQ(server->Requests().size(), 2u);
    // The trailing & makes the match exact, since ContactID=120 would otherwise pass too.
    EXPECT_NE(server->Requests()[1].body.find("ContactID=12&"), std::string::npos);
    EXPECT_TRUE(Logged("HTTP/1.1 500"));
    EXPECT_FALSE(Logged("Contact added to list"));
    EXPECT_FALSE(input->activeSelf());
}

TEST_F(NewsletterTest, AReturningAddressStillJoinsTheList) {
    // Unlike the 401 above, this refusal means the contact is there already, so the list call
    // still goes out. It has no ID to send and names the contact by ContactAlt alone.
    server->AnswerWith(
        {"400 {\"ErrorInfo\":\"\",\"ErrorMessage\":\"MJ18 A Contact resource with value "
         "\\\"a@b.example\\\" for Email already exists.\",\"StatusCode\":400}",
         "201 {}"});
    SignUp("a@b.example");
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, "IsUnsubscribed=false&ContactAlt=a%40b.example&ListID=77");
    EXPECT_TRUE(Logged("Contact added to list"));
}

TEST_F(NewsletterTest, MissingOrBadSettingsSendNothing) {
    const std::pair<const char*, const char*> cases[] = {{"mailingList.host", ""},
                                                         {"mailingList.credential", ""},
                                                         {"mailingList.listId", ""},
                                                         {"mailingList.listId", "7&IsUnsubscribed=true"}};
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        // The good value is put back after each case, so just one setting is bad at a time.
        const std::string before = eng::Settings::Get(key);
        eng::Settings::Set(key, value);
        SignUp("a@b.example");
        eng::Settings::Set(key, before);
    }
    // Checked once for all cases: a single request from any of them fails the test.
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_TRUE(input->activeSelf());
}

TEST(NewsletterSettingsTest, TheCredentialSettingIsASecret) {
    EXPECT_TRUE(eng::Settings::IsSecretKey("mailingList.credential"));
}

}  // namespace

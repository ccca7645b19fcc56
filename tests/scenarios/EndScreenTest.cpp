// The end-of-demo screen played as a person would: tap the e-mail field, type an address, press Enter, and
// the sign-up's two requests reach a local stand-in for the mailing-list service; the form then hides, and
// Escape ends the program. The credential never shows in what the program writes.

#include "ScenarioSupport.h"
#include "engine/gfx/ImageFile.h"
#include "support/RecordingServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using scenario::ScenarioTest;

constexpr const char* kCredential = "0123456789abcdef0123456789abcdef:fedcba9876543210fedcba9876543210";
// Base64 of kCredential.
constexpr const char* kEncodedCredential =
    "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY6ZmVkY2JhOTg3NjU0MzIxMGZlZGNiYTk4NzY1NDMyMTA=";

class EndScreenTest : public ScenarioTest {
protected:
    scenario::RunResult Play(const testsupport::RecordingServer& server, const std::string& script,
                             std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--scene",        "EndScreen",
            "--frames",       "400",
            "--fixed-dt",     "0.02",
            "--data-dir",     Data(),
            "--input-script", script,
            "--dump-state",   (Dir() / "state.json").string(),
            "--log",          (Dir() / "run.log").string(),
            "--set",          "mailingList.host=" + server.Url(),
            "--set",          std::string("mailingList.credential=") + kCredential,
            "--set",          "mailingList.listId=77"};
        args.insert(args.begin(), extra.begin(), extra.end());
        return Run(args);
    }

    // Nothing the program wrote holds the credential, plain or encoded.
    void ExpectCredentialNowhere(const scenario::RunResult& run) {
        std::vector<std::string> texts = {run.out, run.err, scenario::ReadFile(Dir() / "run.log")};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Data())) {
            if (entry.is_regular_file()) texts.push_back(scenario::ReadFile(entry.path()));
        }
        for (const std::string& text : texts) {
            EXPECT_EQ(text.find(kCredential), std::string::npos);
            EXPECT_EQ(text.find(kEncodedCredential), std::string::npos);
            EXPECT_EQ(text.find("fedcba9876543210"), std::string::npos);
        }
    }

    bool FieldShown(const nlohmann::json& state) {
        const nlohmann::json* input = FindObject(state, "EndScreen Canvas/EmailInput");
        EXPECT_NE(input, nullptr);
        return input && (*input)["active"].get<bool>();
    }
};

// end-screen-sign-up.jsonl: a tap on the field, the address typed, Enter, and Escape a little later.
TEST_F(EndScreenTest, ASignUpTypedOnTheEndScreenReachesTheMailingListService) {
    testsupport::RecordingServer server(Dir() / "server");
    server.AnswerWith({R"(201 {"Count":1,"Data":[{"ID":4242,"Email":"player@example.org"}],"Total":1})",
                       R"(201 {"Count":1,"Data":[{"ID":9}],"Total":1})"});
    const std::filesystem::path typed = Dir() / "typed.png";
    const std::filesystem::path done = Dir() / "done.png";
    const scenario::RunResult run =
        Play(server, ShippedScript("end-screen-sign-up.jsonl"),
             {"--headless", "--screenshot", "36:" + typed.string(), "--screenshot", "100:" + done.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << run.err;
    EXPECT_EQ(requests[0].path, "/v3/REST/contact");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].authorization, std::string("Basic ") + kEncodedCredential);
    EXPECT_EQ(requests[0].body,
              "IsExcludedFromCampaigns=false&Name=Demo%20Sign-up&Email=player%40example.org");
    EXPECT_EQ(requests[1].path, "/v3/REST/listrecipient");
    EXPECT_EQ(requests[1].authorization, std::string("Basic ") + kEncodedCredential);
    EXPECT_EQ(requests[1].body,
              "IsUnsubscribed=false&ContactID=4242&ContactAlt=player%40example.org&ListID=77");
    EXPECT_NE(run.err.find("Contact created"), std::string::npos);
    EXPECT_NE(run.err.find("Contact added to list"), std::string::npos);
    ExpectCredentialNowhere(run);

    // Escape at frame 120 ended the run long before its 400 frames, and the form was hidden by then.
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(Dir() / "state.json"));
    EXPECT_LT(state["frame"].get<int>(), 140);
    EXPECT_FALSE(FieldShown(state));

    // The pictures: the light field with the typed address, then only the backdrop where it was.
    const auto fieldTexel = [](const std::filesystem::path& png) {
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(png, image, &error)) << error;
        EXPECT_EQ(image.width, 1280);
        EXPECT_EQ(image.height, 720);
        // Inside the field's frame, left of its text (rows count from the bottom).
        return image.texels.empty() ? eng::Color32{} : image.texels[455 * 1280 + 330];
    };
    const eng::Color32 before = fieldTexel(typed);
    EXPECT_GT(before.r, 200);
    EXPECT_GT(before.g, 200);
    const eng::Color32 after = fieldTexel(done);
    EXPECT_LT(after.r, 60);
    EXPECT_LT(after.g, 80);
}

// A typed address that tries to add form fields of its own travels as one encoded value; an address with a
// space in the middle never gets to the field (the field takes no white space), and padding is trimmed.
TEST_F(EndScreenTest, AHostileAddressTravelsEncoded) {
    testsupport::RecordingServer server(Dir() / "server");
    const std::string script = WriteScript({
        R"({"frame":20,"touch":0,"phase":"began","x":640,"y":430})",
        R"({"frame":22,"touch":0,"phase":"ended","x":640,"y":430})",
        R"({"frame":30,"text":" x@y.z&ListID=1&IsUnsubscribed=true "})",
        R"({"frame":40,"key":"enter","down":true})",
        R"({"frame":42,"key":"enter","down":false})",
        R"({"frame":120,"key":"escape","down":true})",
    });
    const scenario::RunResult run = Play(server, script, {"--no-gpu"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << run.err;
    EXPECT_EQ(requests[0].body,
              "IsExcludedFromCampaigns=false&Name=Demo%20Sign-up&Email=x%40y.z%26ListID%3D1%26IsUnsubscribed%"
              "3Dtrue");
    // No id in the first answer: the list call goes by the address alone.
    EXPECT_EQ(requests[1].body,
              "IsUnsubscribed=false&ContactAlt=x%40y.z%26ListID%3D1%26IsUnsubscribed%3Dtrue&ListID=77");
    ExpectCredentialNowhere(run);
}

// The service refuses the contact: nothing more is sent, the form stays for another try, and the player can
// still leave with Escape.
TEST_F(EndScreenTest, ARefusedContactKeepsTheForm) {
    testsupport::RecordingServer server(Dir() / "server");
    server.AnswerWith({R"(401 {"ErrorMessage":"API key authentication/authorization failure"})"});
    const scenario::RunResult run = Play(server, ShippedScript("end-screen-sign-up.jsonl"), {"--no-gpu"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(run.err.find("Contact created"), std::string::npos);
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(Dir() / "state.json"));
    EXPECT_TRUE(FieldShown(state));
    EXPECT_LT(state["frame"].get<int>(), 140);
    ExpectCredentialNowhere(run);
}

}  // namespace

/*
 * Signs a player up for a mailing list through a web service, in two chained requests.
 * getEmailInGame trims and checks the typed address, CreateContact registers it, and the answer's
 * callback calls AddToList, which subscribes it and then hides the input field. A contact that
 * already exists counts as a success and goes on to the second step. Both steps read the
 * deployment settings themselves and stop with a log line if these are incomplete. The callbacks
 * hold a Ref to the component and do nothing if it has gone.
 */
#include "services/newsletter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Reflection.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "services/DeploymentSettings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kHostSetting = DeploymentSettings::kMailingListHost;
constexpr const char* kCredentialSetting = DeploymentSettings::kMailingListCredential;
constexpr const char* kListIdSetting = DeploymentSettings::kMailingListId;

struct SignUpSettings {
    std::string host;
    std::string credential;
    std::string listId;
};

// Fills the struct and returns whether it can be used; after false it may be partly filled and
// should be ignored. The log names the settings but not their values, which keeps the credential
// out of it.
bool ReadSettings(SignUpSettings& out) {
    out.host = eng::Settings::Get(kHostSetting);
    while (!out.host.empty() && out.host.back() == '/') out.host.pop_back();
    out.credential = eng::Settings::Get(kCredentialSetting);
    out.listId = eng::Settings::Get(kListIdSetting);
    if (out.host.empty() || out.credential.empty() || out.listId.empty()) {
        eng::Log::Error(
            fmt::format("newsletter: the settings \"{}\", \"{}\" and \"{}\" are needed; nothing sent",
                        kHostSetting, kCredentialSetting, kListIdSetting));
        return false;
    }
    // std::all_of is true for an empty range, so this relies on the emptiness check above. "123"
    // passes, while "12a" and "-5" do not.
    if (!std::all_of(out.listId.begin(), out.listId.end(), [](unsigned char c) { return std::isdigit(c); })) {
        eng::Log::Error(
            fmt::format("newsletter: \"{}\" is not a decimal number; nothing sent", kListIdSetting));
        return false;
    }
    return true;
}

// Shared by both requests. The path must start with a slash, since ReadSettings has stripped any
// from the end of the host. The credential is encoded as it stands, so the setting must already
// have the "name:password" form that Basic authentication expects.
eng::net::HttpRequest FormRequest(const SignUpSettings& settings, const char* path,
                                  const eng::net::FormFields& f) {
    eng::net::HttpRequest request;
    request.url = settings.host + path;
    request.headers = {"Content-Type: application/x-www-form-urlencoded",
                       "Authorization: Basic " + eng::net::HttpClient::Base64(settings.credential)};
    request.body = eng::net::HttpClient::FormBody(f);
    return request;
}

// The error text of a failed request: the transfer's reason and the status, never the request itself.
std::string ErrorText(const eng::net::HttpResponse& response) {
    // The status is used only when the transfer gave no reason of its own, for example "HTTP 401".
    return response.error.empty() ? fmt::format("HTTP {}", response.status) : response.error;
}

// Status 400 covers other bad requests too, so the body's wording decides. It is compared in lower
// case, so "Already Exists" matches as well.
bool AlreadyExists(const eng::net::HttpResponse& response) {
    if (response.result != eng::net::HttpResult::ProtocolError || response.status != 400) return false;
    std::string body = response.body;
    std::transform(body.begin(), body.end(), body.begin(), [](unsigned char c) { return std::tolower(c); });
    return body.find("already exists") != std::string::npos;
}

// The new contact's id from the service's answer ({"Data":[{"ID":123, ...}]}); empty when it has none.
std::string ContactIdFrom(const std::string& body) {
    try {
        const nlohmann::json reply = nlohmann::json::parse(body);
        // at() throws on a missing key, an empty array or a wrong type, so every unexpected shape
        // ends in the catch below together with invalid JSON. The result is then empty, and the
        // caller goes on with the address alone.
        const auto& id = reply.at("Data").at(0).at("ID");
        // The id may come as a number or as a string of digits; both are returned as text, ready
        // for a form field.
        if (id.is_number_unsigned() || id.is_number_integer()) return std::to_string(id.get<long long>());
        if (id.is_string()) {
            const std::string text = id.get<std::string>();
            if (!text.empty() &&
                std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
                return text;
        }
    } catch (const std::exception& e) {
        eng::Log::Warning(std::string("newsletter: the answer carries no contact id: ") + e.what());
    }
    return {};
}

}  // namespace

std::string newsletter::Trimmed(std::string_view text) {
    // std::isspace is undefined for negative values other than EOF, hence the unsigned char for
    // bytes above 0x7F.
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

bool newsletter::LooksLikeEmailAddress(std::string_view address) {
    if (address.size() < 3 || address.size() > 254) return false;
    const size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = address.substr(0, at);
    const std::string_view domain = address.substr(at + 1);
    if (local.empty() || local.size() > 64 || domain.size() < 3) return false;
    const size_t dot = domain.find('.');
    if (dot == std::string_view::npos || domain.front() == '.' || domain.back() == '.' ||
        domain.find("..") != std::string_view::npos) {
        return false;
    }
    // Rejects spaces, control characters and the punctuation that is only legal in quoted or
    // special address forms. Bytes above 0x7F pass, so UTF-8 addresses are accepted.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) return false;
        if (std::string_view("\"(),:;<>[\\]").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

void newsletter::getEmailInGame(const std::string& userMail) {
    // Trimming has to come first, because the check refuses any space, even one pasted in at the
    // end.
    const std::string address = Trimmed(userMail);
    if (!LooksLikeEmailAddress(address)) {
        eng::Log::Error("newsletter: that is not an e-mail address; nothing sent");
        return;
    }
    CreateContact(address);
}

void newsletter::CreateContact(const std::string& address) {
    SignUpSettings settings;
    if (!ReadSettings(settings)) return;
    // 1. Create the contact.
    const auto request =
        FormRequest(settings, "/v3/REST/contact",
                    {{"IsExcludedFromCampaigns", "false"}, {"Name", "Demo Sign-up"}, {"Email", address}});
    eng::Ref<newsletter> self(this);
    // The address is captured by value, because the answer may arrive after this call and its
    // argument are gone.
    eng::net::HttpClient::Post(request, [self, address](const eng::net::HttpResponse& response) {
        newsletter* me = self.get();
        if (!me) return;
        if (response.result == eng::net::HttpResult::Success) {
            eng::Log::Info("Contact created");
            // The id may be empty even after a success; AddToList then leaves out ContactID and
            // relies on the address.
            me->AddToList(address, ContactIdFrom(response.body));
        } else if (AlreadyExists(response)) {
            // A returning player: the contact is there, it only needs the list.
            eng::Log::Info("Contact already exists");
            me->AddToList(address, "");
        } else {
            eng::Log::Info(ErrorText(response));
        }
    });
}

void newsletter::AddToList(const std::string& address, const std::string& contactId) {
    SignUpSettings settings;
    if (!ReadSettings(settings)) return;
    // 2. Add the contact to the list: by its id when the first answer gave one, always by its address.
    eng::net::FormFields fields = {{"IsUnsubscribed", "false"}};
    if (!contactId.empty()) fields.emplace_back("ContactID", contactId);
    fields.emplace_back("ContactAlt", address);
    fields.emplace_back("ListID", settings.listId);
    eng::Ref<newsletter> self(this);
    eng::net::HttpClient::Post(FormRequest(settings, "/v3/REST/listrecipient", fields),
                               [self](const eng::net::HttpResponse& response) {
                                   newsletter* me = self.get();
                                   if (!me) return;
                                   if (response.result == eng::net::HttpResult::Success) {
                                       eng::Log::Info("Contact added to list");
                                   } else {
                                       eng::Log::Info(ErrorText(response));
                                   }
                                   // Runs after a success and after an error alike, so the field
                                   // disappears once the list request is answered. A failed create
                                   // step never gets here and leaves the field visible. The field
                                   // may itself be gone by now, hence the test.
                                   if (eng::GameObject* field = me->inputField.get()) field->SetActive(false);
                               });
}

void newsletter::Start() {
    eng::Cursor::SetVisible(true);
}

void newsletter::QuitGame() {
    // Preferences are saved before the quit is requested, so the write does not depend on what
    // happens during shutdown.
    eng::PlayerPrefs::Save();
    eng::PlayerLoop::RequestQuit();
}

void newsletter::Fields(eng::FieldVisitor& v) {
    v.Field("inputField", inputField);
}

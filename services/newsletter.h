#pragma once
// The end-of-demo mailing-list sign-up: registers an e-mail address with the mailing-list service's REST
// interface in two form POSTs (create the contact, then add it to the list), with HTTP Basic authorization.
// The service host, the credential and the list id are deployment settings ("mailingList.host",
// "mailingList.credential", "mailingList.listId"); the credential never reaches the log or any file.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>
#include <string_view>

namespace eng {
class GameObject;
namespace net {
struct HttpResponse;
}
}  // namespace eng

class newsletter : public eng::Behaviour {
    ENG_COMPONENT(newsletter)

public:
    // The object holding the e-mail input; hidden once the sign-up has finished.
    eng::Ref<eng::GameObject> inputField;

    // Starts the sign-up for the typed address (trimmed; an address that is plainly not one sends nothing).
    void getEmailInGame(const std::string& userMail);
    void QuitGame();

    // Leading and trailing white space removed.
    static std::string Trimmed(std::string_view text);
    // One '@' between a non-empty local part (at most 64 bytes) and a dotted domain, at most 254 bytes in
    // all, with no white space, control characters or the characters an address cannot hold unquoted.
    static bool LooksLikeEmailAddress(std::string_view address);

    // Shows the mouse cursor: the sign-up is filled in with the pointer.
    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    void CreateContact(const std::string& address);
    void AddToList(const std::string& address, const std::string& contactId);
};

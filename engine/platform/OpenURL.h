#pragma once
// Opens an outside link in the user's browser. Only http and https links are accepted, and the link is handed
// to the opener as one argument (SDL_OpenURL, or xdg-open started with posix_spawnp), never through a shell.
// With SKIMMER_OPEN_URL_DRY_RUN=1 in the environment the link is only logged (whole-program tests).

#include <functional>
#include <string>

namespace eng {

// Logs "open URL: <url>" and opens it. False (and logged) for a refused link or when no opener could start.
bool OpenUrl(const std::string& url);

// True for an absolute http:// or https:// link with a host and no spaces or control characters.
bool IsOpenableUrl(const std::string& url);

// Replaces the opener (tests record links instead of starting a browser); an empty function restores it.
void SetUrlOpenerForTesting(std::function<bool(const std::string&)> opener);

}  // namespace eng

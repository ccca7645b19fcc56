#pragma once
// Opens an outside link in the user's browser. Only http and https links are accepted, and the link is handed
// to the opener as one argument (SDL_OpenURL, or xdg-open started with posix_spawnp), never through a shell.
// With SKIMMER_OPEN_URL_DRY_RUN=1 in the environment the link is only logged (whole-program tests).

#include <functional>
#include <string>
#include <vector>

namespace eng {

// Logs "open URL: <url>" and opens it. False (and logged) for a refused link or when no opener could start.
bool OpenUrl(const std::string& url);

// True for an absolute http:// or https:// link with a host and no spaces or control characters.
bool IsOpenableUrl(const std::string& url);

// Like OpenUrl, but for a link whose scheme is one of `schemes` (lower case, without ':'): "https", or a
// store client's own scheme ("store" for "store://app/123"). The link is refused, and logged as refused, when
// its scheme is another, nothing follows the ':', or it holds spaces or control characters.
bool OpenLink(const std::string& url, const std::vector<std::string>& schemes);
bool IsOpenableLink(const std::string& url, const std::vector<std::string>& schemes);

// Replaces the opener (tests record links instead of starting a browser); an empty function restores it.
void SetUrlOpenerForTesting(std::function<bool(const std::string&)> opener);

}  // namespace eng

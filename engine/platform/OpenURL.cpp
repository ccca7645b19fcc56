/*
 * Checks an outside link, then hands it to something that can open it. OpenUrl and OpenLink differ
 * only in their check; both go on to Launch, which tries the test opener, the dry run, SDL and
 * finally xdg-open, in that order. The xdg-open route starts a child process and does not wait for
 * it, so its pid goes into a static list that the next such start clears of finished ones. Nothing
 * locks that list or the test opener.
 */
#include "engine/platform/OpenURL.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace eng {
namespace {

std::function<bool(const std::string&)>& TestOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

// Openers that have not been waited for yet; reaped on later calls so no zombie lingers for long.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> children;
    return children;
}

// WNOHANG makes waitpid answer at once: 0 while the child runs, its pid once it has ended, -1 when
// it cannot be waited for. Only 0 keeps the entry, so a pid that is no longer ours does not stay
// in the list.
void ReapFinishedChildren() {
    auto& children = Children();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) {
                                      int status = 0;
                                      return waitpid(pid, &status, WNOHANG) !=
                                             0;  // done, or not ours any more
                                  }),
                   children.end());
}

// Only `text` is lowered, so `prefix` must already be lower case. The cast matters because tolower
// is undefined for a negative char.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool SpawnXdgOpen(const std::string& url) {
    ReapFinishedChildren();
    std::string program = "xdg-open";
    // The argument array must end with a null pointer. The const_cast only satisfies the parameter
    // type.
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno. Zero means that the process
    // started, not that a browser opened the link.
    const int result = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        Log::Error(fmt::format("open URL: cannot start xdg-open: {}", std::strerror(result)));
        return false;
    }
    Children().push_back(pid);
    return true;
}

bool DryRun() {
    const char* value = std::getenv("SKIMMER_OPEN_URL_DRY_RUN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

bool IsOpenableUrl(const std::string& url) {
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    if (url.size() <= hostStart || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#') {
        return false;  // no host
    }
    for (unsigned char c : url) {
        // Read as unsigned, bytes from 0x80 up pass, so UTF-8 text in a link is accepted.
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

namespace {

bool Launch(const std::string& url) {
    Log::Info(fmt::format("open URL: {}", url));
    if (TestOpener()) return TestOpener()(url);
    if (DryRun()) return true;
    // SDL is asked only once its video part is running; if it fails, xdg-open still gets a try.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        Log::Warning(fmt::format("open URL: SDL could not open it ({}); trying xdg-open", SDL_GetError()));
    }
    return SpawnXdgOpen(url);
}

}  // namespace

bool OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error(fmt::format("open URL: refused \"{}\": only http and https links are opened", url));
        return false;
    }
    return Launch(url);
}

bool IsOpenableLink(const std::string& url, const std::vector<std::string>& schemes) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The scheme was lowered just above, so "STORE:x" matches the entry "store"; an entry with
    // capitals would match nothing.
    if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) return false;
    if (scheme == "https" || scheme == "http") return IsOpenableUrl(url);
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return url.find_first_not_of('/', colon + 1) != std::string::npos;
}

bool OpenLink(const std::string& url, const std::vector<std::string>& schemes) {
    if (!IsOpenableLink(url, schemes)) {
        Log::Error(fmt::format("open URL: refused \"{}\": not a link of an allowed kind", url));
        return false;
    }
    return Launch(url);
}

void SetUrlOpenerForTesting(std::function<bool(const std::string&)> opener) {
    TestOpener() = std::move(opener);
}

}  // namespace eng

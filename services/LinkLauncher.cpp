/*
 * Filters outside links by character and by scheme before handing them to the engine's opener.
 * IsAllowed applies the same two tests without opening anything.
 */
#include "services/LinkLauncher.h"

#include "engine/core/Log.h"
#include "engine/platform/OpenURL.h"
#include "engine/platform/Settings.h"
#include "services/DeploymentSettings.h"

#include <cctype>
#include <vector>

namespace {

std::vector<std::string> AllowedSchemes() {
    std::vector<std::string> schemes = {"https"};
    std::string store = eng::Settings::Get(DeploymentSettings::kStoreScheme);
    // Lower-casing first lets "HTTP" or "File" match the exclusions below. The cast matters
    // because tolower is undefined for negative char values.
    for (char& c : store) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The setting cannot add plain http or local files to the list.
    if (!store.empty() && store != "http" && store != "file") schemes.push_back(store);
    return schemes;
}

bool HasShellCharacters(const std::string& link) {
    return link.find_first_of("`$;|<>\\\"'(){}*!") != std::string::npos;
}

}  // namespace

bool LinkLauncher::IsAllowed(const std::string& link) {
    return !HasShellCharacters(link) && eng::IsOpenableLink(link, AllowedSchemes());
}

bool LinkLauncher::Open(const std::string& link) {
    // Tested separately from the scheme so that the log names the reason.
    if (HasShellCharacters(link)) {
        eng::Log::Error("open URL: refused \"" + link + "\": it holds characters a shell would act on");
        return false;
    }
    return eng::OpenLink(link, AllowedSchemes());
}

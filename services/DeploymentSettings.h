#pragma once
// The names of the deployment settings: the outside accounts and links a build talks to, read from
// settings.json or `--set name=value`. The program declares them at start so a mistyped --set name is caught.

#include <string>
#include <vector>

namespace DeploymentSettings {

inline constexpr const char* kTelemetryEndpoint = "telemetry.endpoint";
inline constexpr const char* kMailingListHost = "mailingList.host";
inline constexpr const char* kMailingListCredential = "mailingList.credential";
inline constexpr const char* kMailingListId = "mailingList.listId";
// The game's page in the desktop store client, a link in that client's own scheme, which kStoreScheme names.
inline constexpr const char* kStoreLink = "links.store";
inline constexpr const char* kStoreScheme = "links.storeScheme";
inline constexpr const char* kPatreonLink = "links.patreon";
inline constexpr const char* kCommunityLink = "links.community";
// How the network counts: "reachable" or "unreachable" fix the answer; unset (or anything else) runs the
// real check, a connect to the telemetry endpoint's host.
inline constexpr const char* kNetworkReachability = "network.reachability";
// "true" or "1": a new game starts at its start pose without the opening story, and the middle cut-scene
// does not play either (for test runs that mean to drive).
inline constexpr const char* kStorySkip = "story.skip";
// The games service's identifier of each achievement: "achievements." followed by the achievement's name.
inline constexpr const char* kAchievementPrefix = "achievements.";
inline constexpr const char* kAchievementNames[] = {
    "Area1Cleaned", "Area2Cleaned", "Area3Cleaned", "Area4Cleaned",    "Area5Cleaned",       "Area6Cleaned",
    "Area7Cleaned", "Area8Cleaned", "Campfire",     "EndBossDefeated", "CollectedAllAnimals"};

// Every name above, achievements spelled out.
inline std::vector<std::string> AllKeys() {
    std::vector<std::string> keys = {
        kTelemetryEndpoint, kMailingListHost, kMailingListCredential, kMailingListId,       kStoreLink,
        kStoreScheme,       kPatreonLink,     kCommunityLink,         kNetworkReachability, kStorySkip};
    for (const char* name : kAchievementNames) keys.push_back(std::string(kAchievementPrefix) + name);
    return keys;
}

}  // namespace DeploymentSettings

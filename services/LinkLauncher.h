#pragma once
// The one way the game opens outside links (the generic link button, the crowdfunding page, the store page):
// https links, and links in the desktop store client's own scheme when the deployment setting
// "links.storeScheme" names one ("store" allows "store://app/123"). The link goes to the system's opener as
// one argument, never through a shell; links holding characters a shell would act on are refused all the
// same, so a link that reaches a shell-based opener further down cannot run anything either.

#include <string>

class LinkLauncher {
public:
    // False (and logged) for a refused link or when no opener could start.
    static bool Open(const std::string& link);
    static bool IsAllowed(const std::string& link);
};

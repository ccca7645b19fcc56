#pragma once
// The end-of-demo scene, "EndScreen": the mailing-list sign-up and the link buttons. Their on-screen
// controls (the e-mail field and the buttons) come with the UI layer; the objects and their wiring are here.

namespace eng {
class Scene;
}

namespace content {

void BuildEndScreen(eng::Scene& scene);

}  // namespace content

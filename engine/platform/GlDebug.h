#pragma once
// Routes the GL driver's debug messages into the log: high-severity ones (GL errors, undefined behaviour)
// become errors, so a failing GL call is visible without glGetError checks around every call.

namespace eng {

class GlDebug {
public:
    // Enables synchronous debug output on the current context and installs the callback. Display::Create does
    // this for its context. Harmless to call again; does nothing when the context lacks debug output.
    static void Install();

    // High-severity messages seen since start (tests check that a frame produced none).
    static int ErrorCount();
};

}  // namespace eng

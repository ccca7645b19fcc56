#pragma once
// Whether drawing reaches a GPU. The device is the GL 4.5 context of the live Display (windowed or headless);
// without one (--no-gpu) every resource keeps its CPU state and draws, blits and GPU copies are skipped.

#include <cstdint>

namespace eng {

class GraphicsDevice {
public:
    // True when a Display with a GPU is alive and its context is current.
    static bool Available();

    // Changes whenever a different GL context is seen (a Display was destroyed and another created). GPU
    // objects made under an older generation belong to a context that is gone; resources rebuild them from
    // their CPU state on next use. 0 while no device was ever seen.
    static std::uint64_t Generation();

    // Counts deletions of GL textures. Caches that name textures by GL name (framebuffers by attachment,
    // texture units by binding) drop their entries when the count changes: a deleted name may be handed out
    // again for another texture, and deleting a texture unbinds it from every unit.
    static void NoteTextureDeleted();
    static std::uint64_t TextureDeletions();

    // Driver strings for logs ("4.5 (Core Profile) Mesa …"); empty without a device.
    static const char* Renderer();
};

}  // namespace eng

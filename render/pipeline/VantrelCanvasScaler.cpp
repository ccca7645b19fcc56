/*
 * Pushes a camera's pixel ratio into a canvas scaler on each update. Both references are looked up
 * lazily and then kept, so a camera set through the fields takes precedence and the main camera is
 * consulted only while none is held.
 */
#include "render/pipeline/VantrelCanvasScaler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace vantrel {

void VantrelCanvasScaler::Update() {
    if (!_pixelArtCamera.get()) {
        eng::Camera* main = eng::Camera::main();
        if (!main) {
            // Returning here leaves the scaler at its last factor; the search, and this warning,
            // repeat on the next update until a camera is found.
            eng::Log::Warning("Can't scale canvas because there is no main camera.");
            return;
        }
        auto* data = main->gameObject()->GetComponent<VantrelAdditionalCameraData>();
        if (!data) {
            eng::Log::Warning(
                "Can't scale canvas because main camera does not have a Pixel Art Camera component.");
            return;
        }
        _pixelArtCamera = data;
    }
    if (!_canvasScaler.get()) _canvasScaler = GetComponent<eng::CanvasScaler>();
    if (eng::CanvasScaler* scaler = _canvasScaler.get())
        scaler->SetScaleFactor(_pixelArtCamera->pixelRatio());
}

void VantrelCanvasScaler::Fields(eng::FieldVisitor& v) {
    v.Field("_pixelArtCamera", _pixelArtCamera);
    v.Field("_canvasScaler", _canvasScaler);
}

}  // namespace vantrel

#pragma once
// VantrelCanvasScaler: keeps the canvas scaler on its object at the main camera's pixel ratio, so one canvas
// unit is one render pixel of the pixel-art picture (the UI's pixels match the world's).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class CanvasScaler;
}

namespace vantrel {

class VantrelAdditionalCameraData;

class VantrelCanvasScaler : public eng::Behaviour {
    ENG_COMPONENT(VantrelCanvasScaler)

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Ref<VantrelAdditionalCameraData> _pixelArtCamera;
    eng::Ref<eng::CanvasScaler> _canvasScaler;
};

}  // namespace vantrel

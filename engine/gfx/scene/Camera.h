#pragma once
// Camera: a view of the scene that the render pipeline draws, into the screen or a render texture. Enabled
// cameras on active objects register themselves; the frame list orders them by depth.
//
// Conventions: the camera looks along its object's +Z. Its view (world-to-camera) matrix flips Z into the GL
// view space that looks along -Z, and its projection follows GL clip conventions (depth -1..1).

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class RenderTexture;
struct ScriptableCullingParameters;

// What the camera is for; only game cameras are made at run time, the other kinds exist so pipeline rules
// that depend on them can be exercised.
enum class CameraType { Game = 1, SceneView = 2, Preview = 4, Reflection = 16 };
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
    ENG_COMPONENT(Camera)

    CameraType cameraType = CameraType::Game;
    // Normalised viewport of the target: (0, 0, 1, 1) covers all of it.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    // Authored in gamma space; the pipeline linearises it for the clear.
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    bool allowHDR = true;
    bool orthographic = false;
    // Half the view height in world units, orthographic only.
    float orthographicSize = 5.0f;
    // Full vertical field of view in degrees, perspective only.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // A physical camera's projection comes from its sensor and lens; pipelines leave it alone.
    bool usePhysicalProperties = false;
    // Layers drawn (bit per layer).
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Draw order among cameras: lower first.
    float depth = 0.0f;
    // Null draws to the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    // Size of what the camera draws into: the target texture, else the screen.
    int targetWidth() const;
    int targetHeight() const;
    // The viewport in target pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // pixelWidth / pixelHeight (1 for an empty viewport).
    float aspect() const;

    // The projection: the custom one when set, else built from the orthographic or perspective settings.
    Matrix4x4 projectionMatrix() const;
    // Makes the projection custom until ResetProjectionMatrix.
    void SetProjectionMatrix(const Matrix4x4& projection);
    void ResetProjectionMatrix() { customProjection_ = false; }
    bool hasCustomProjection() const { return customProjection_; }
    // The view matrix (see the file comment); a custom one when set.
    Matrix4x4 worldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4& view);
    void ResetWorldToCameraMatrix() { customView_ = false; }
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

    // A viewport point (x, y normalised 0..1 from the lower left, z in world units in front of the camera)
    // in world space. Behind the camera for a negative z.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;

    // The culling inputs of this camera: frustum planes of projection × view, the culling mask, the
    // position. False when the viewport is empty or the projection degenerate (nothing can be drawn).
    bool TryGetCullingParameters(ScriptableCullingParameters& parameters) const;

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    // Every enabled camera on an active object, by depth (ties in the order they were enabled).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& visitor) override;

private:
    Matrix4x4 customProjectionMatrix_;
    Matrix4x4 customViewMatrix_;
    bool customProjection_ = false;
    bool customView_ = false;
    unsigned long long registrationSequence_ = 0;
};

}  // namespace eng

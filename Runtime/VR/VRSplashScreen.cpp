/*
 * Runs the VR splash as a small state machine that Update advances once per call. The constructor
 * makes a camera and a root object; the first Update hangs the textured quad under the root, may
 * start the first scene's load and fixes the end times. Later calls show the quad, fade it, wait
 * for the load, hide it, and finally activate or load the scene. The player is reached through the
 * VRPlayerServices table, whose entries are tested for null. A null m_Camera marks the end, after
 * which Update answers false.
 */
#include "Runtime/VR/VRSplashScreen.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/TimeAndInput/InputManager.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRPlayerServices.h"
#include "Runtime/VR/VRTrackedNodes.h"

namespace
{
constexpr int32_t kEscapeKey = 27;
constexpr uint32_t kSolidColorClear = 2;
constexpr uint32_t kSplashMaterialHideFlags = 61;

double Now()
{
    const VRPlayerServices& services = GetVRPlayerServices();
    return services.timeSinceStartup != nullptr ? services.timeSinceStartup() : 0.0;
}

template <class T>
T* FindBuiltin(const char* name)
{
    const VRPlayerServices& services = GetVRPlayerServices();
    if (services.findBuiltinResource == nullptr)
        return nullptr;
    Object* object = services.findBuiltinResource(T::GetClassTypeStatic(), name);
    // The type is tested before the cast, so a resource of another class counts as missing.
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

Transform* TransformOf(GameObject* object)
{
    return object != nullptr ? static_cast<Transform*>(object->GetTransform()) : nullptr;
}

// Gives every vertex the same value in all four channels, alpha included. Without a quad, filter
// or mesh it does nothing, so Fade also works for a splash that shows no image.
void SetQuadColors(GameObject* quad, float c)
{
    MeshFilter* filter = quad != nullptr ? quad->QueryComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    std::vector<ColorRGBAf> colors(mesh->GetVertexCount(), ColorRGBAf(c, c, c, c));
    mesh->SetColors(colors.data(), static_cast<uint32_t>(colors.size()));
}
}  // namespace

// With k = 1 a 200 x 100 texture gives 1 x 0.5 and a 100 x 200 one gives 0.5 x 1. A size of zero
// or less gives a k x k square, which also avoids the division by zero.
Vector2f ComputeVRSplashSize(int32_t textureWidth, int32_t textureHeight, float k)
{
    if (textureWidth <= 0 || textureHeight <= 0)
        return Vector2f(k, k);
    const float a = static_cast<float>(textureWidth) / static_cast<float>(textureHeight);
    return a > 1.0f ? Vector2f(k, k / a) : Vector2f(a * k, k);
}

VRSplashParameters VRSplashScreen::DefaultParameters(bool notViewLocked)
{
    // Zeroing the record first puts the camera position, which is not set below, at the origin.
    VRSplashParameters p{};
    p.placementMode = notViewLocked ? 0 : 1;
    p.asyncLoad = 1;
    p.displayTime = 4.5f;
    p.backgroundColor[0] = p.backgroundColor[1] = p.backgroundColor[2] = 0.3019608f;
    p.backgroundColor[3] = 1.0f;
    p.distance = 1.0f;
    // With no fade time Update skips the fade, and the picture stays at full level until it is
    // hidden.
    p.fadeTime = 0.0f;
    p.allowQuit = 0;
    return p;
}

VRSplashScreen::VRSplashScreen(const VRSplashParameters& parameters) : m_Parameters(parameters)
{
    const Vector3f position(parameters.cameraPosition[0], parameters.cameraPosition[1], parameters.cameraPosition[2]);
    m_Camera = CreateGameObjectWithComponents("camera", {"Transform", "Camera"});
    if (Transform* transform = TransformOf(m_Camera))
        transform->SetPosition(position);
    if (Camera* camera = m_Camera != nullptr ? m_Camera->QueryComponent<Camera>() : nullptr)
    {
        camera->SetClearFlags(kSolidColorClear);
        const VRPlayerServices& services = GetVRPlayerServices();
        const bool ownTexture = services.vrSplashTexture != nullptr && services.vrSplashTexture() != nullptr;
        // The player's own texture is shown on transparent black, the built-in one on the
        // configured background colour.
        camera->SetBackgroundColor(ownTexture ? ColorRGBAf(0, 0, 0, 0)
                                              : ColorRGBAf(parameters.backgroundColor[0], parameters.backgroundColor[1],
                                                           parameters.backgroundColor[2], parameters.backgroundColor[3]));
    }
    m_Root = CreateGameObject("SplashRootObject");
    // The root starts at the camera's position, so the quad's local offset is its distance from
    // the camera until FollowView first moves the root.
    if (Transform* root = TransformOf(m_Root))
        root->SetPosition(position);
    m_FollowView = parameters.placementMode == 1;
}

VRSplashScreen::~VRSplashScreen() = default;

// Called once, from the first Update. A null m_Texture afterwards tells Update to skip the splash;
// a missing quad does not, because the texture is already set by then.
void VRSplashScreen::BuildVisuals()
{
    const VRPlayerServices& services = GetVRPlayerServices();
    m_Texture = services.vrSplashTexture != nullptr ? services.vrSplashTexture() : nullptr;
    if (m_Texture == nullptr)
        m_Texture = FindBuiltin<Texture2D>("VexraSplash-cube.png");
    if (m_Texture == nullptr)
        return;
    const Vector2f size = ComputeVRSplashSize(m_Texture->GetDataWidth(), m_Texture->GetDataHeight(), 1.0f);
    Vector3f scale(size.x, size.y, 1.0f);
    VRDevice* device = GetVRDevice();
    const float position[3] = {0.0f, 0.0f, 3.0f};
    const float sizeValues[3] = {size.x, size.y, 1.0f};
    // When the device takes the splash, the quad is kept at half width and the tracked nodes let
    // go of the splash camera, identified by its transform's instance id. A 2:1 texture's scale
    // thus goes from 1 x 0.5 to 0.5 x 0.5.
    if (device != nullptr && device->PlaceSplash(m_Texture, position, sizeValues[0]))
    {
        scale.x *= 0.5f;
        if (device->GetTrackedNodes() != nullptr && TransformOf(m_Camera) != nullptr)
            device->GetTrackedNodes()->UntrackCamera(TransformOf(m_Camera)->GetInstanceID());
    }
    Mesh* mesh = FindBuiltin<Mesh>("Quad.fbx");
    Shader* shader = FindBuiltin<Shader>("Hidden/Internal-GUITexture");
    if (mesh == nullptr || shader == nullptr)
    {
        // Without the quad's mesh or shader there is nothing to draw the texture with; the
        // splash still holds the first scene for its display time.
        ReportMessage("VR splash: the built-in quad or its shader is missing; the splash shows no image.", 0, "", 0,
                      kLogModeWarning, 0);
        return;
    }
    m_Quad = CreateGameObjectWithComponents("Quad", {"Transform", "MeshFilter", "MeshRenderer"});
    if (m_Quad == nullptr)
        return;
    if (MeshFilter* filter = m_Quad->QueryComponent<MeshFilter>())
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
    // The filter must have its mesh by now, since the colours are written through it. 0.5 is the
    // level from which Fade starts.
    SetQuadColors(m_Quad, 0.5f);
    if (MeshRenderer* renderer = m_Quad->QueryComponent<MeshRenderer>())
    {
        Material* material = Material::CreateMaterial(shader, kSplashMaterialHideFlags);
        if (material != nullptr)
        {
            static FastPropertyName mainTex("_MainTex");
            if (!mainTex.IsValid())
                mainTex.Init("_MainTex");
            material->SetTexture(mainTex.index, m_Texture);
            // The material slot has to exist before slot 0 is filled.
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
        }
    }
    Transform* quad = TransformOf(m_Quad);
    // Parented before the local values are set, so that position and scale are relative to the
    // root.
    quad->SetParent(TransformOf(m_Root));
    quad->SetLocalPosition(Vector3f(0.0f, 0.0f, m_Parameters.distance));
    quad->SetLocalScale(scale);
}

// Here f runs from 0 (full) to 1 (gone), scaling the quad's colours and the background together.
// At f = 0.5 the quad is at 0.25 and each background channel at half its value.
void VRSplashScreen::Fade(float f)
{
    SetQuadColors(m_Quad, 0.5f * (1.0f - f));
    if (Camera* camera = m_Camera != nullptr ? m_Camera->QueryComponent<Camera>() : nullptr)
    {
        camera->SetClearFlags(kSolidColorClear);
        const float* c = m_Parameters.backgroundColor;
        camera->SetBackgroundColor(ColorRGBAf(c[0] * (1.0f - f), c[1] * (1.0f - f), c[2] * (1.0f - f), c[3] * (1.0f - f)));
    }
}

// Turns the root after the camera with a soft start and stop: a velocity drives m_Progress, which
// is the share of the remaining turn taken in this call.
void VRSplashScreen::FollowView(double now)
{
    Transform* camera = TransformOf(m_Camera);
    Transform* root = TransformOf(m_Root);
    if (camera == nullptr || root == nullptr)
        return;
    const Quaternionf target = camera->GetRotation();
    const float dt = static_cast<float>(now - m_LastTime);
    m_LastTime = now;
    // The first call takes the camera's rotation directly, so the picture does not swing in from
    // an arbitrary direction.
    if (!m_FollowInitialised)
    {
        m_Rotation = target;
        m_FollowInitialised = true;
    }
    else
    {
        const Vector3f a = RotateVectorByQuat(root->GetRotation(), Vector3f(0, 0, 1));
        const Vector3f b = RotateVectorByQuat(target, Vector3f(0, 0, 1));
        // Rounding can push the dot product of two unit vectors just past 1, where acos would give
        // NaN and spoil the rotation for good.
        const float dot = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0f, 1.0f);
        const float angle = std::acos(dot) * 57.29578f;
        // Within 7.5 degrees the motion brakes in proportion to the angle, at 4 degrees by -0.2;
        // beyond that it speeds up by 0.05. From rest and far off, the velocity reaches its limit
        // of 0.05 after about 1 s and m_Progress its own after about 1.5 s.
        const float acceleration = angle < 7.5f ? -0.05f * angle : 0.05f;
        m_Velocity = std::min(m_Velocity + dt * acceleration, 0.05f);
        if (m_Velocity < -0.05f)
            m_Velocity = -0.05f;
        m_Progress += dt * m_Velocity;
        // Stopping clears the velocity too; otherwise the leftover negative speed would delay the
        // next start.
        if (m_Progress < 0.0f)
            m_Progress = m_Velocity = 0.0f;
        if (m_Progress > 0.05f)
            m_Progress = 0.05f;
        m_Rotation = Slerp(m_Rotation, target, m_Progress);
    }
    Vector3f euler = QuaternionToEuler(m_Rotation);
    // Roll is removed so that the picture stays upright when the head tilts.
    euler.z = 0.0f;
    m_Rotation = EulerToQuaternion(euler);
    root->SetLocalPosition(camera->GetPosition() + RotateVectorByQuat(m_Rotation, Vector3f(0, 0, m_Parameters.distance)));
    root->SetLocalRotation(m_Rotation);
}

// Forgets the objects without destroying them, so a caller that still needs the pointers must copy
// them first. Clearing m_Camera is what makes Update answer false.
void VRSplashScreen::Finish()
{
    m_Camera = nullptr;
    m_Root = nullptr;
    m_Quad = nullptr;
    if (VRDevice* device = GetVRDevice())
        device->OnSplashFinished();
}

// True asks for another frame. Each call falls through the stages in order and returns at the
// first one still in progress.
bool VRSplashScreen::Update()
{
    const VRPlayerServices& services = GetVRPlayerServices();
    if (m_Parameters.allowQuit != 0)
    {
        InputManager* input = GetInputManagerIfExists();
        if (input != nullptr && (input->GetKey(kEscapeKey) || input->GetKeyDown(kEscapeKey)))
        {
            InputManagerServices::SetQuitRequested();
            return false;
        }
    }
    if (m_Camera == nullptr)
        return false;
    const double now = Now();
    if (!m_Started)
    {
        BuildVisuals();
        if (m_Texture == nullptr)
        {
            // Nothing to show: the splash steps aside and the first scene loads at once.
            ReportMessage("VR splash: no splash texture resolves; the splash is skipped.", 0, "", 0, kLogModeWarning, 0);
            if (m_Root != nullptr)
                m_Root->Deactivate();
            m_Visible = false;
            // Hidden and skipped together, these flags carry this same call past the display and
            // fade stages to the immediate load at the end.
            m_Skipped = true;
            m_Parameters.asyncLoad = 0;
        }
        else if (m_Parameters.asyncLoad != 0 && services.beginFirstSceneLoad != nullptr)
            m_LoadOperation = services.beginFirstSceneLoad();
        m_StartTime = m_LastTime = now;
        // The display time includes the fade: started at 10 with 4.5 s and a 1 s fade, the picture
        // holds until 13.5 and is gone at 14.5.
        m_EndOfDisplay = now + (m_Parameters.displayTime - m_Parameters.fadeTime);
        m_EndOfFade = m_EndOfDisplay + m_Parameters.fadeTime;
        m_Started = true;
    }
    if (!m_Skipped && now < m_EndOfDisplay)
    {
        if (m_Visible && m_FollowView)
            FollowView(now);
        return true;
    }
    if (m_Visible)
    {
        if (m_Parameters.fadeTime > 0.0f)
        {
            // With those times, 14.0 gives f = 0.5. Above 1 the fade is over and the load is
            // checked instead.
            const float f = 1.0f - static_cast<float>((m_EndOfFade - now) / m_Parameters.fadeTime);
            if (f <= 1.0f)
            {
                Fade(f);
                return true;
            }
        }
        // No operation, or no way to ask for its status, counts as loaded, so the splash cannot
        // wait forever on a missing service.
        const bool loaded = m_LoadOperation == nullptr || services.firstSceneLoadStatus == nullptr ||
                            services.firstSceneLoadStatus(m_LoadOperation) == 1;
        if (loaded)
        {
            if (m_Root != nullptr)
                m_Root->Deactivate();
            m_Visible = false;
        }
        // Also returned in the call that hides the quad, so activating or loading the scene waits
        // for the next call.
        return true;
    }
    if (m_LoadOperation != nullptr)
    {
        // Repeated on every call until the load reports done, so the service must accept being
        // told more than once.
        if (services.allowFirstSceneActivation != nullptr)
            services.allowFirstSceneActivation(m_LoadOperation);
        if (services.isFirstSceneLoadDone != nullptr && !services.isFirstSceneLoadDone(m_LoadOperation))
            return true;
        Finish();
        if (services.releaseFirstSceneLoad != nullptr)
            services.releaseFirstSceneLoad(m_LoadOperation);
        m_LoadOperation = nullptr;
    }
    else
    {
        // The first scene replaces the splash: its objects go before the scene loads.
        GameObject* camera = m_Camera;
        GameObject* root = m_Root;
        // Finish clears the members, hence the two copies taken before it.
        Finish();
        // The quad is a child of the root and goes with it, so it is not destroyed separately.
        for (GameObject* object : {camera, root})
            if (object != nullptr)
                DestroyGameObjectHierarchy(*object);
        if (services.loadFirstSceneNow != nullptr)
            services.loadFirstSceneNow();
    }
    // Both branches have run Finish by now, so this answers false and the device can stop calling.
    return m_Camera != nullptr;
}

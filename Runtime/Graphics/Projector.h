#pragma once
// What a projector is made of apart from its component: its frustum settings with their
// consistency rules, the render-queue key it is sorted under, its projection and the three texture
// matrices the projector material reads ("_Projector", "_ProjectorDistance", "_ProjectorClip"), and
// the choice of the receivers its frustum touches.
//
//     ProjectorSettings settings;              // loaded fields
//     CheckProjectorConsistency(settings);     // before use: loaded data may hold anything
//     ProjectorMatrices m;
//     ComputeProjectorMatrices(settings, worldToLocalWithoutScale, m);
//     CollectProjectorReceivers(m.worldToClip, bounds, layers, count, settings.ignoreLayers, receivers);
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

struct ProjectorSettings
{
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;      // degrees, vertical
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f; // half height
    uint32_t ignoreLayers = 0;
};

// Defaults for every field that is not finite, then: orthographic — far at least 0.01 away from
// near (on its side); perspective — near at least 0.01 and far at least near + 0.01; a field of
// view, aspect or size closer to 0 than 1e-8 becomes 1e-8 (-1e-8 when negative). Answers whether a
// field that was not finite had to be replaced.
bool CheckProjectorConsistency(ProjectorSettings& settings);

// The queue a projector sorts under: its material's render queue, except that 2000 and a missing
// material give 2501 (after the opaque geometry it draws over).
int32_t GetProjectorQueueKey(bool hasMaterial, int32_t materialRenderQueue);

// Orthographic (+-size x aspect, +-size) or perspective (field of view, aspect), near and far.
Matrix4x4f GetProjectorProjectionMatrix(const ProjectorSettings& settings);

struct ProjectorMatrices
{
    Matrix4x4f projector;      // texture space: T x P x F x S x W
    Matrix4x4f distance;       // depth / far in the first row
    Matrix4x4f clip;           // (depth - near) / (far - near) in the first row
    Matrix4x4f worldToClip;    // P x F x W
};

// worldToLocal: the projector transform's world-to-local matrix without scale. Receivers multiply
// the first three by their local-to-world matrix.
void ComputeProjectorMatrices(const ProjectorSettings& settings, const Matrix4x4f& worldToLocal, ProjectorMatrices& out);

// Indices of the boxes inside the projector's frustum whose layer is not ignored, in order.
void CollectProjectorReceivers(const Matrix4x4f& worldToClip, const AABB* bounds, const int32_t* layers, size_t count,
                               uint32_t ignoreLayers, dynamic_array<int32_t>& receivers);

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/StreamingInfo.h"

class Material;

// The projector component (class 119): while enabled it is in the render manager's projector list
// (sorted by its queue key), and every camera render gets one projector node when its material
// resolves, the camera sees the projector's layer without a replacement shader and at least one of
// the camera's render nodes lies in the frustum. The node draws each receiver again with every pass
// of the material, "_Projector", "_ProjectorDistance" and "_ProjectorClip" set for it.
class Projector : public Vexra::Behaviour, public RenderNodeProjector
{
    VEXRA_DECLARE_OBJECT_CLASS(Projector, Vexra::Behaviour)
public:
    Projector(MemoryLabel label, ObjectCreationMode mode);
    ~Projector() override;

    static ClassID GetClassIDStatic() { return 119; }
    // The old field names "m_IsOrthoGraphic" and "m_OrthoGraphicSize" load into the new ones.
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    // CheckProjectorConsistency; a field that was not a number is reported against the projector.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    const ProjectorSettings& GetSettings() const { return m_Settings; }
    // Stored as given (CheckConsistency clamps).
    void SetSettings(const ProjectorSettings& settings);
    Material* GetMaterial() const;
    // A different material re-sorts a projector in the list under its new queue key.
    void SetMaterial(Material* material);

    // RenderNodeProjector.
    int32_t GetRenderQueue() const override;
    int32_t AddRenderNode(int32_t renderQueue, uint32_t outputIndex, RenderNodeQueue& queue, PageBuffer& buffer) override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ProjectorSettings m_Settings;
    BitField m_IgnoreLayers;
    PPtr<Material> m_Material;
    bool m_InList = false;
};

template <class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Material, "m_Material");
        return;
    }
    m_IgnoreLayers.m_Bits = m_Settings.ignoreLayers;
    transfer.Transfer(m_Settings.nearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_Settings.farClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_Settings.fieldOfView, "m_FieldOfView");
    transfer.Transfer(m_Settings.aspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Settings.orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_Settings.orthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    m_Settings.ignoreLayers = m_IgnoreLayers.m_Bits;
}

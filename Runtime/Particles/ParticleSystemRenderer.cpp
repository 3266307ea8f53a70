/*
 * Holds the settings, vertex stream list and mesh slots of a particle renderer and keeps them
 * usable after loading. Transfer reads or writes the stored fields and turns the stream mask of
 * older records into a code list, while CheckConsistency forces the numbers into range.
 * UpdateMeshes resolves the four mesh references into usableMeshes, packed to the front, and links
 * a user node into each distinct mesh, which must be unlinked before the renderer goes away.
 * Visibility changes are passed to the particle system on the same object, which may then stop
 * stepping and catch up later.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Particles/ParticleGeometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(ParticleSystemRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ParticleSystemRenderer)

namespace
{
constexpr uint8_t kDefaultStreams[] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV0};
// 27 is 1 + 2 + 8 + 16, so bits 0, 1, 3 and 4 are set; the table below expands them to position,
// normal, color, UV0 and UV1.
constexpr int32_t kDefaultStreamMask = 27;

// The codes each bit of an older record's stream mask stands for.
struct MaskBit
{
    uint8_t codes[3];
    // Says how many codes are in use; the rest of the array is zero-filled and is not copied out.
    int count;
};
constexpr MaskBit kMaskBits[14] = {
    {{kStreamPosition}, 1},
    {{kStreamNormal}, 1},
    {{kStreamTangent}, 1},
    {{kStreamColor}, 1},
    {{kStreamUV0, kStreamUV1}, 2},
    {{kStreamUV1, kStreamSheetBlend, kStreamSheetFrame}, 3},
    {{kStreamParticleCenter, kStreamCornerIndex}, 2},
    {{kStreamSize3, kStreamSize1}, 2},
    {{kStreamRotation3, kStreamRotation1}, 2},
    {{kStreamVelocity, kStreamCustomData0_1}, 2},
    {{kStreamAgeFraction, kStreamInverseStartLifetime}, 2},
    {{kStreamCustomData0_4}, 1},
    {{kStreamCustomData1_4}, 1},
    {{kStreamConstantRandom3, kStreamAgeRandom1}, 2},
};

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Joins two neighbours of a node and clears its links; an unlinked node is left alone.
void Unlink(MeshUserNode& node) { Mesh::RemoveUser(node); }

// The non-degenerate triangles of a strip as a triangle list (odd positions swap their first two
// corners to keep the winding); only indices the buffer holds and vertices that exist.
void ConvertStrip(const Mesh& mesh, dynamic_array<uint16_t>& out)
{
    out.clear();
    const SubMesh& sub = mesh.GetSubMesh(0);
    const uint16_t* s = mesh.GetSubMeshIndices(0);
    if (s == nullptr)
        return;
    // Indices take two bytes, so the count is limited to what the buffer holds after firstByte: 20
    // bytes with a first byte of 8 leave 6 indices, even if the submesh claims 10.
    const size_t count = std::min<size_t>(sub.indexCount, (mesh.GetIndexBuffer().size() - sub.firstByte) / 2);
    const uint32_t vertices = mesh.GetVertexCount();
    for (size_t k = 0; k + 3 <= count; ++k)
    {
        const uint16_t a = s[k], b = s[k + 1], c = s[k + 2];
        if (a == b || b == c || a == c || a >= vertices || b >= vertices || c >= vertices)
            continue;
        // The strip 0, 1, 2, 3 becomes (0, 1, 2) and (2, 1, 3). Parity comes from the position k
        // and not from the number of triangles written, so a skipped degenerate one does not flip
        // those after it.
        const uint16_t tri[3] = {k % 2 == 0 ? a : b, k % 2 == 0 ? b : a, c};
        out.insert(out.end(), tri, tri + 3);
    }
}
}  // namespace

int ParticleStreamList::Count() const
{
    for (int i = 0; i < kCapacity; ++i)
        if (codes[i] == kStreamListEnd)
            return i;
    return kCapacity;
}

// A null list or a negative count gives an empty list, and a long one is cut to kCapacity. The end
// code may then land at index kCapacity, so the array needs one element more than that.
void ParticleStreamList::Assign(const uint8_t* list, int count)
{
    count = list != nullptr ? std::min(std::max(count, 0), kCapacity) : 0;
    std::memset(codes, 0, sizeof(codes));
    if (count > 0)
        std::memcpy(codes, list, static_cast<size_t>(count));
    codes[count] = kStreamListEnd;
}

bool ParticleStreamList::operator==(const ParticleStreamList& other) const
{
    const int n = Count();
    return n == other.Count() && std::memcmp(codes, other.codes, static_cast<size_t>(n)) == 0;
}

// Writes the codes in bit order and returns their number; a mask of 9 gives position and color.
// All 14 bits together produce 23 codes, so out must have room for them. Higher bits are ignored.
int ParticleStreamsFromMask(int32_t mask, uint8_t* out)
{
    int n = 0;
    for (int bit = 0; bit < 14; ++bit)
        if ((mask & (1 << bit)) != 0)
            for (int k = 0; k < kMaskBits[bit].count; ++k)
                out[n++] = kMaskBits[bit].codes[k];
    return n;
}

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode, kRendererParticleSystem)
{
    for (MeshUserNode& node : m_MeshNodes)
        node.owner = this;
    SetDefaults();
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    m_RendererFlags &= ~RendererFlags::kReflectionProbeMask;  // reflection probes off
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // The nodes are members of this object, so a mesh that still linked to one would be left with
    // a pointer into freed memory.
    for (MeshUserNode& node : m_MeshNodes)
        Unlink(node);
}

void ParticleSystemRenderer::InitializeClass()
{
    MessageHandler& handler = MessageHandler::Get();
    // The callback is registered only in the stage after messages are initialized and before
    // classes are.
    if (handler.AreMessagesInitialized() && !handler.AreClassesInitialized())
        handler.RegisterMessageCallback(GetClassTypeStatic(), kOnDidModifyMeshDelete, &OnMeshDeleted, nullptr);
    RendererTransformSync::Create();
    RendererTransformSync::Get()->RegisterType(kRendererParticleSystem, &UpdateTransforms,
                                               &RendererTransformSync::CreateBatchJobData,
                                               &RendererTransformSync::CreateSingleJobData,
                                               &RendererTransformSync::DestroyJobData);
    RegisterParticleRendererType();
}

void ParticleSystemRenderer::CleanupClass()
{
    UnregisterParticleRendererType();
}

void ParticleSystemRenderer::SetDefaults()
{
    m_Settings = ParticleRendererSettings();
    layoutBuiltForCustom = 1;
    m_VertexStreams.Assign(kDefaultStreams, 4);
    activeVertexStreams.Assign(nullptr, 0);
    vertexStride = customStreamStride = 0;
    maxMeshExtent = 0.0f;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    particleWorldBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    SetDefaults();
}

void ParticleSystemRenderer::SmartReset()
{
    Super::SmartReset();
    SetDefaults();
}

// Drops the raw mesh pointers together with the links, because once a node is unlinked nothing
// here would learn that its mesh was deleted.
void ParticleSystemRenderer::MainThreadCleanup()
{
    for (MeshUserNode& node : m_MeshNodes)
        Unlink(node);
    for (Mesh*& mesh : usableMeshes)
        mesh = nullptr;
    Super::MainThreadCleanup();
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Keeps at least two material slots, whatever the record held.
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    UpdateMeshes();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleRendererSettings& s = m_Settings;
    // The comparison is false for NaN and negative values, and Finite turns infinity into 0, so
    // the minimum ends up finite and not below 0.
    s.minParticleSize = s.minParticleSize > 0.0f ? Finite(s.minParticleSize, 0.0f) : 0.0f;
    if (!std::isfinite(s.maxParticleSize))
        s.maxParticleSize = 0.5f;
    // Needs both sizes to be finite already. A minimum of 0.8 with a maximum of 0.5 raises the
    // maximum to 0.8.
    if (!(s.minParticleSize < s.maxParticleSize))
        s.maxParticleSize = s.minParticleSize;
    // NaN becomes 1, and other values are clamped to the range 0 to 1.
    s.normalDirection = std::isnan(s.normalDirection) ? 1.0f : s.normalDirection < 0.0f ? 0.0f : std::fmin(s.normalDirection, 1.0f);
    s.pivot = Vector3f(Finite(s.pivot.x, 0.0f), Finite(s.pivot.y, 0.0f), Finite(s.pivot.z, 0.0f));
    s.cameraVelocityScale = Finite(s.cameraVelocityScale, 0.0f);
    s.velocityScale = Finite(s.velocityScale, 0.0f);
    s.lengthScale = Finite(s.lengthScale, 2.0f);
    s.sortingFudge = Finite(s.sortingFudge, 0.0f);
    if (s.renderMode > kParticleRenderNone)
        s.renderMode = kParticleRenderBillboard;
    if (s.sortMode > 3)
        s.sortMode = 0;
    if (s.renderAlignment < 0 || s.renderAlignment > 3)
        s.renderAlignment = 0;
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    // Lets the system catch up on the time it spent culled; without a game object or a particle
    // system there is nothing to do.
    if (GameObject* go = GetGameObjectPtr())
        if (ParticleSystem* system = go->QueryComponent<ParticleSystem>())
            system->LeaveCulling();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (GameObject* go = GetGameObjectPtr())
        if (ParticleSystem* system = go->QueryComponent<ParticleSystem>())
            system->OnBecameInvisible();
}

// Packs the usable meshes to the front: slots holding nothing, A, nothing and B give A, B and two
// nulls. Since u does not run ahead of i, clearing slot i cannot wipe an entry packed earlier.
void ParticleSystemRenderer::UpdateMeshes()
{
    maxMeshExtent = 0.0f;
    int u = 0;
    for (int i = 0; i < kMeshSlots; ++i)
    {
        usableMeshes[i] = nullptr;
        Mesh* mesh = m_Meshes[i].Get();
        // Mesh particles read the mesh's data on the CPU: a mesh without readable data is left out.
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1 || !mesh->IsReadable())
        {
            if (i >= u)
            {
                Unlink(m_MeshNodes[i]);
                convertedMeshIndices[i].clear();
            }
            continue;
        }
        bool listed = false;
        // A mesh used in several slots gets a single user node but keeps an entry, and if needed a
        // converted index list, for each slot.
        for (int k = 0; k < u && !listed; ++k)
            listed = usableMeshes[k] == mesh;
        usableMeshes[u] = mesh;
        // Strips are turned into lists here; for other meshes the list is emptied, so no indices
        // from an earlier mesh stay behind.
        if (mesh->GetSubMesh(0).topology == 1)
            ConvertStrip(*mesh, convertedMeshIndices[u]);
        else
            convertedMeshIndices[u].clear();
        // Both nodes may still be linked from an earlier call, so they are released before node u
        // joins its new mesh.
        Unlink(m_MeshNodes[u]);
        if (i != u)
            Unlink(m_MeshNodes[i]);
        if (!listed)
            mesh->AddUser(m_MeshNodes[u]);
        ++u;
        const Vector3f extent = mesh->GetBounds().GetExtent();
        maxMeshExtent = std::fmax(maxMeshExtent, Magnitude(extent));
    }
}

// Clears all slots that hold the deleted mesh, including repeated ones, but does not pack the
// array again, so a null may now stand between two meshes. Unlinking a node that was not linked
// does nothing.
void ParticleSystemRenderer::OnMeshDeleted(Object* receiver, int32_t, MessageData& data)
{
    ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(receiver);
    const Object* deleted = data.GetObject();
    for (int j = 0; j < kMeshSlots; ++j)
    {
        if (renderer.usableMeshes[j] != nullptr && renderer.usableMeshes[j] == deleted)
        {
            renderer.usableMeshes[j] = nullptr;
            Unlink(renderer.m_MeshNodes[j]);
        }
    }
}

void ParticleSystemRenderer::ReportStreamListCut(int kept)
{
    char text[200];
    std::snprintf(text, sizeof(text),
                  "Particle renderer '%s' stores vertex stream codes past the last kind; only the first %d are used.",
                  GetName(), kept);
    WarningStringObject(text, GetInstanceID());
}

// Copies codes up to the end code, an invalid code or a full list. With an invalid third code the
// first two are kept and the warning reports 2; a list of exactly kCapacity codes is taken whole
// without a warning.
void ParticleSystemRenderer::ReadStreamList(const dynamic_array<uint8_t>& stored)
{
    int n = 0;
    bool cut = false;
    for (uint8_t code : stored)
    {
        if (code == kStreamListEnd)
            break;
        if (code > kStreamListEnd || n == ParticleStreamList::kCapacity)
        {
            cut = true;
            break;
        }
        m_VertexStreams.codes[n++] = code;
    }
    m_VertexStreams.codes[n] = kStreamListEnd;
    if (cut)
        ReportStreamListCut(n);
}

void ParticleSystemRenderer::ConvertStreamMask(int32_t mask)
{
    uint8_t codes[ParticleStreamList::kCapacity];
    // The inner call fills codes before Assign starts, since arguments are evaluated before the
    // function body.
    m_VertexStreams.Assign(codes, ParticleStreamsFromMask(mask, codes));
}

template <class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Taken before the field is transferred, so that a change of mode can be noticed below.
    const uint16_t modeBefore = m_Settings.renderMode;
    transfer.Transfer(m_Settings.renderMode, "m_RenderMode");
    transfer.Transfer(m_Settings.sortMode, "m_SortMode");
    transfer.Transfer(m_Settings.minParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_Settings.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Settings.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Settings.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Settings.lengthScale, "m_LengthScale");
    transfer.Transfer(m_Settings.sortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Settings.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_Settings.renderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Settings.pivot, "m_Pivot", static_cast<TransferMetaFlags>(0x200000));
    transfer.Transfer(m_Settings.useCustomVertexStreams, "m_UseCustomVertexStreams", static_cast<TransferMetaFlags>(0x800000));
    transfer.Align();
    {
        // Presented as a vector of the codes before the end code; a reader that finds no field
        // reads back the list as it is.
        dynamic_array<uint8_t> streams(MemLabel::TempAlloc);
        streams.assign(m_VertexStreams.codes, m_VertexStreams.codes + m_VertexStreams.Count());
        transfer.Transfer(streams, "m_VertexStreams");
        transfer.Align();
        if (transfer.IsReading())
            ReadStreamList(streams);
    }
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    // A new mode sets this to the opposite of useCustomVertexStreams, so the recorded layout no
    // longer agrees with the setting.
    if (m_Settings.renderMode != modeBefore)
        layoutBuiltForCustom = m_Settings.useCustomVertexStreams ? 0 : 1;
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(2))
    {
        // Starts from the default so that a record without the field still yields a valid mask.
        // The converted mask replaces the list read above.
        int32_t mask = kDefaultStreamMask;
        transfer.Transfer(mask, "m_VertexStreamMask");
        ConvertStreamMask(mask);
        // In version 1 or older, a mask other than 27 switches custom streams on; with 27, or in
        // version 2, the flag stays as it was read.
        if (transfer.IsStoredVersionAtMost(1) && mask != kDefaultStreamMask)
            m_Settings.useCustomVertexStreams = true;
    }
}

void RegisterParticleRendererClass(TypeRegistry& registry)
{
    RegisterClass(registry, ParticleSystemRenderer::MakeRegistration(199));
}

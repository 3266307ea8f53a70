/*
 * Keeps the registry of probes, the box and row arrays that renderers read, and the queues that
 * refresh realtime cubes. Schedule queues work, Update runs it through Execute, and the finish
 * step writes the new texture into the probe's row. Working textures come from a pool and stay
 * with a probe from its first step to its finish. Rows are found through the data index that
 * RebuildData hands out, so a probe without an index is invisible to the selection. Scheduling is
 * refused while Update runs.
 */
#include "Runtime/Camera/ReflectionProbes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
ReflectionProbes* gManager = nullptr;
ReflectionProbeCubePasses gPasses;
// Null counts as converged, so without a query no refresh waits for the lighting.
ReflectionProbeGIConvergedQuery gGIConverged = nullptr;

bool RealtimeProbesEnabled()
{
    const QualitySettings* settings = GetQualitySettingsIfExists();
    return settings != nullptr && settings->GetCurrent().realtimeReflectionProbes;
}

// Falls back to 1 without render settings, which Execute treats as the case where probes do not
// see each other.
int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

void DeleteTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    texture->MainThreadCleanup();
    Object::Delete(texture);
}

int32_t TextureIDOrBlackCube(const Texture* texture)
{
    return static_cast<int32_t>(texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID());
}

void PurgeOnSceneChange(VexraScene*, VexraScene*)
{
    if (gManager != nullptr)
        gManager->PurgeFreeResources(true);
}

// A template because the two queues are different containers. The remaining operations keep their
// order, which matters because a time sliced refresh is a sequence of steps.
template <class List>
void DropOperationsOf(List& list, const ReflectionProbe& probe)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&probe](const ReflectionProbeOperation& op) { return op.probe == &probe; }),
               list.end());
}
}  // namespace

void SetReflectionProbeCubePasses(const ReflectionProbeCubePasses& passes) { gPasses = passes; }
const ReflectionProbeCubePasses& GetReflectionProbeCubePasses() { return gPasses; }
void SetReflectionProbeGIConvergedQuery(ReflectionProbeGIConvergedQuery query) { gGIConverged = query; }

ReflectionProbes* GetReflectionProbes() { return gManager; }

void CreateReflectionProbesManager()
{
    // A second call must stop here, or the scene callback would be registered twice.
    if (gManager != nullptr)
        return;
    gManager = VEXRA_NEW(ReflectionProbes, MemLabel::Renderer)();
    GetGlobalCallbackArrays().activeSceneChanged.Register(&PurgeOnSceneChange);
}

void DestroyReflectionProbesManager()
{
    if (gManager == nullptr)
        return;
    // The listener goes before the manager it calls into.
    GetGlobalCallbackArrays().activeSceneChanged.Unregister(&PurgeOnSceneChange);
    VEXRA_DELETE(gManager, MemLabel::Renderer);
    gManager = nullptr;
}

void CopyReflectionProbeCube(RenderTexture& result, RenderTexture& destination)
{
    // Blending the result with itself at weight 1 amounts to a copy. The plain device copy below
    // is the fallback when no pass is set or the pass reports failure.
    if (gPasses.blend != nullptr && gPasses.blend(&result, &result, &destination, 1.0f))
        return;
    // Both textures must exist on the device first; if either cannot be created, nothing is copied
    // and no error is raised here.
    if (RenderTexture::CreateIfNeeded(&result) != nullptr && RenderTexture::CreateIfNeeded(&destination) != nullptr)
        GetGfxDevice().CopyTexture(result.GetTextureID(), destination.GetTextureID());
}

// Decides whether pool cubes get mips. Execute tests the mip count of the texture itself, so cubes
// made without mips also skip both convolve steps.
bool SupportsProbeMips()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.rendererType == 8)
        return false;
    return caps.graphicsShaderLevel > 20;
}

ReflectionProbes::ReflectionProbes()
{
    // No probe is registered yet, so this fills only the default slots and makes GetProbeSet
    // usable from the start.
    RebuildData();
}

ReflectionProbes::~ReflectionProbes()
{
    // The probes can outlive the manager, so their index and pool pointer are cleared before the
    // pool entries are deleted.
    for (ReflectionProbe* probe : m_Probes)
    {
        probe->SetDataIndex(-1);
        probe->SetRenderResources(nullptr);
    }
    // Entries still in use are freed with their textures: no probe holds them any more.
    for (ReflectionProbeResources* entry : m_Pool)
    {
        if (!entry->free && entry->ownsTextures)
        {
            DeleteTexture(entry->textureA);
            DeleteTexture(entry->textureB);
        }
        VEXRA_DELETE(entry, MemLabel::Renderer);
    }
    // Held by instance id, so a camera that was already destroyed resolves to null and is skipped.
    if (Object* camera = Object::IDToPointer(m_ProbeCamera))
        DestroyGameObjectHierarchy(static_cast<Camera*>(camera)->GetGameObject());
}

// Registering twice has no effect. This adds no row: the probe takes part in the selection only
// after RebuildData has given it an index.
void ReflectionProbes::Register(ReflectionProbe& probe)
{
    if (!IsRegistered(probe))
        m_Probes.push_back(&probe);
}

bool ReflectionProbes::IsRegistered(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// Takes a probe out of everything that points at it. The rows are not compacted here, so the other
// probes' indices keep matching until the next RebuildData.
void ReflectionProbes::Unregister(ReflectionProbe& probe)
{
    probe.SetDataIndex(-1);
    auto it = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (it != m_Probes.end())
    {
        *it = m_Probes.back();
        // The last probe has moved into the gap, which avoids shifting the list but changes the
        // order in which RebuildData numbers the probes.
        m_Probes.pop_back();
    }
    // Queued operations hold a raw probe pointer, so they must go before the probe does.
    DropOperationsOf(m_Pending, probe);
    DropOperationsOf(m_TimeSliced, probe);
    if (ReflectionProbeResources* resources = probe.GetRenderResources(); resources != nullptr && !resources->free)
        resources->free = true;
    probe.SetRenderResources(nullptr);
}

// Returns false, queueing nothing, for an unregistered probe or a call made while Update runs,
// such as one triggered by a probe's own rendering.
bool ReflectionProbes::Schedule(int32_t kind, ReflectionProbe& probe, int32_t faceMask)
{
    if (!IsRegistered(probe))
        return false;
    if (!m_MaySchedule)
    {
        WarningStringObject(Format("Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has "
                                   "been detected.", probe.GetName()).c_str(),
                            probe.GetInstanceID());
        return false;
    }
    if (kind == ReflectionProbeOperation::kAllAtOnce)
    {
        // One all-at-once entry per probe is enough, since it renders every face. A repeated
        // request still returns true.
        const bool queued = std::any_of(m_Pending.begin(), m_Pending.end(), [&probe](const ReflectionProbeOperation& op) {
            return op.probe == &probe && op.kind == ReflectionProbeOperation::kAllAtOnce;
        });
        if (!queued)
            m_Pending.push_back({&probe, kind, faceMask});
        probe.SetRefreshInProgress(true);
        return true;
    }
    // No duplicate test here: one refresh is several entries for the same probe. They run in the
    // order pushed, so faces must be queued before the convolve step and the finish last.
    m_TimeSliced.push_back({&probe, kind, faceMask});
    return true;
}

void ReflectionProbes::ScheduleEveryFrameProbes()
{
    // RenderProbe never unregisters, but copy the list: a probe's refresh may touch the registry.
    dynamic_array<ReflectionProbe*> probes(m_Probes, MemLabel::TempAlloc);
    for (ReflectionProbe* probe : probes)
        if (probe->GetMode() == ReflectionProbe::kModeRealtime && probe->GetRefreshMode() == ReflectionProbe::kRefreshEveryFrame)
            probe->RenderProbe(probe->GetTimeSlicingMode(), 0, false);
}

void ReflectionProbes::Update()
{
    // The queues are kept while realtime probes are switched off, and their work resumes once they
    // are on again.
    if (!RealtimeProbesEnabled())
        return;
    m_MaySchedule = false;
    const bool converged = gGIConverged == nullptr || gGIConverged();
    dynamic_array<ReflectionProbeOperation> pending(MemLabel::TempAlloc);
    // Working on a swapped-out list lets operations that must wait go back into m_Pending for the
    // next Update without being visited again in this loop.
    pending.swap(m_Pending);
    for (const ReflectionProbeOperation& op : pending)
    {
        // An on-awake refresh is not repeated every frame, so it waits for converged lighting
        // rather than capturing an unfinished state.
        if (op.probe->GetRefreshMode() == ReflectionProbe::kRefreshOnAwake && !converged)
            m_Pending.push_back(op);
        else if (IsRegistered(*op.probe))
            Execute(op);
    }
    // One step per Update spreads the cost: ten queued steps take ten calls, whether they belong
    // to one probe or several. The operation is copied because pop_front ends the life of the
    // front element.
    if (!m_TimeSliced.empty())
    {
        const ReflectionProbeOperation op = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        Execute(op);
    }
    m_MaySchedule = true;
}

void ReflectionProbes::Execute(const ReflectionProbeOperation& op)
{
    ReflectionProbe& probe = *op.probe;
    // The first step of a refresh takes a pool entry and later steps find the same one, even
    // frames later, so faces rendered separately land in one cube.
    auto resources = [this, &probe]() -> ReflectionProbeResources& {
        if (probe.GetRenderResources() == nullptr)
            probe.SetRenderResources(&GetRenderResources(probe));
        return *probe.GetRenderResources();
    };
    switch (op.kind)
    {
        case ReflectionProbeOperation::kRenderFaces:
        {
            // With a single bounce every probe's row shows the black cube while the faces render,
            // so no probe's reflection ends up in another's cube. RebuildData then restores the
            // rows. With more bounces the rows stay, and each round reflects what earlier ones
            // finished.
            const bool oneBounce = ReflectionBounces() == 1;
            if (oneBounce)
                for (ReflectionProbe* other : m_Probes)
                    UpdateProbeTexture(*other, nullptr);
            probe.RenderFaces(resources(), op.faceMask, probe.GetUseOcclusionCulling());
            if (oneBounce)
                RebuildData();
            break;
        }
        case ReflectionProbeOperation::kConvolveFirstMip:
        {
            ReflectionProbeResources& r = resources();
            if (r.textureA->CountMipmaps() > 1 && gPasses.convolve != nullptr)
                gPasses.convolve(r.textureA, r.textureB, 1, op.faceMask, 1, 1, false);
            break;
        }
        case ReflectionProbeOperation::kFinish:
        {
            ReflectionProbeResources& r = resources();
            // Covers all six faces whatever the operation's mask says: 63 has the six low bits
            // set, one per face.
            if (r.textureA->CountMipmaps() > 1 && gPasses.convolve != nullptr)
                gPasses.convolve(r.textureA, r.textureB, 1, 63, 2, -1, true);
            // The order matters: FinishRefresh needs the rendered result, the row is refreshed
            // after it to pick up the new texture, and only then may the entry go back to the pool
            // for another probe to overwrite.
            probe.FinishRefresh();
            RefreshProbeData(probe);
            probe.SetNeedsUpdate(false);
            r.free = true;
            probe.SetRenderResources(nullptr);
            break;
        }
        case ReflectionProbeOperation::kAllAtOnce:
        {
            // Each bounce runs through to its finish, so the next one renders with the updated
            // row. Three bounces make nine nested steps, all within one Update. A setting of 0
            // still gives one round.
            const int32_t bounces = std::max(ReflectionBounces(), 1);
            for (int32_t bounce = 0; bounce < bounces; ++bounce)
            {
                Execute({&probe, ReflectionProbeOperation::kRenderFaces, 63});
                Execute({&probe, ReflectionProbeOperation::kConvolveFirstMip, 63});
                Execute({&probe, ReflectionProbeOperation::kFinish, 63});
            }
            break;
        }
        default:
            break;
    }
}

// Only the id is stored. RebuildData resolves it, so a default texture that appears or goes away
// later changes the default slots at the next rebuild.
void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultReflection = textureInstanceID;
    m_DefaultIntensity = intensity;
    RebuildData();
}

Vector4f ReflectionProbes::GetDefaultDecodeValues(const Texture*) const
{
    return Vector4f(m_DefaultIntensity, 1.0f, 0.0f, 0.0f);
}

// Rewrites one row in place. The probe's inline setters change only its fields, so renderers see a
// new box or importance only after this or RebuildData has run. The guard skips card probes and
// probes without a valid row.
void ReflectionProbes::RefreshProbeData(ReflectionProbe& probe)
{
    const int64_t index = probe.GetDataIndex();
    if (probe.GetProbeType() != ReflectionProbe::kTypeCube || index < 0 || index >= int64_t(m_Rows.size()))
        return;
    m_Boxes[index] = {probe.GetBoxCentre(), probe.GetBoxExtents()};
    ReflectionProbeRow& row = m_Rows[index];
    const Texture* texture = probe.GetCurrentTexture();
    row.textureID = TextureIDOrBlackCube(texture);
    row.decode = probe.GetDecodeValues();
    row.boxOffset = probe.GetBoxOffset();
    row.blendDistance = probe.GetBlendDistance();
    const Transform* transform = probe.GetGameObjectPtr() != nullptr
                                     ? static_cast<const Transform*>(probe.GetGameObjectPtr()->GetTransform())
                                     : nullptr;
    row.localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    row.importance = probe.GetImportance();
    row.textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
    row.boxProjection = probe.GetBoxProjection();
    row.probeInstanceID = probe.GetInstanceID();
}

// Builds boxes and rows afresh as parallel arrays: entry i of both belongs to the probe whose data
// index is i.
void ReflectionProbes::RebuildData()
{
    m_Boxes.clear();
    m_Rows.clear();
    m_Boxes.reserve(m_Probes.size());
    m_Rows.reserve(m_Probes.size());
    const float inf = std::numeric_limits<float>::infinity();
    Object* defaultObject = Object::IDToPointer(m_DefaultReflection);
    const Texture* defaultTexture = defaultObject != nullptr && defaultObject->Is<Texture>() ? static_cast<Texture*>(defaultObject) : nullptr;
    for (ReflectionProbeSlot& slot : m_Defaults.slots)
    {
        slot = ReflectionProbeSlot();
        // Infinite extents give the defaults a box without limits. The reset above leaves
        // boxProjection at 0, so the selection does not try to grow them.
        slot.boxExtents = Vector3f(inf, inf, inf);
        slot.textureID = TextureIDOrBlackCube(defaultTexture);
        slot.decode = GetDefaultDecodeValues(defaultTexture);
    }
    m_Defaults.blend = 0.0f;
    for (ReflectionProbe* probe : m_Probes)
    {
        // Card probes take no row, so indices can differ from positions in m_Probes: cube, card,
        // cube get 0, -1, 1.
        if (probe->GetProbeType() != ReflectionProbe::kTypeCube)
        {
            probe->SetDataIndex(-1);
            continue;
        }
        // The index and the empty row must both exist before RefreshProbeData, which finds its row
        // by that index and returns early otherwise.
        probe->SetDataIndex(int64_t(m_Rows.size()));
        m_Boxes.push_back({});
        m_Rows.push_back({});
        RefreshProbeData(*probe);
    }
}

// Swaps only what is sampled. The decode values come from the probe, not from the given texture,
// and the rest of the row, including textureInstanceID, is untouched.
void ReflectionProbes::UpdateProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    const int64_t index = probe.GetDataIndex();
    if (probe.GetProbeType() != ReflectionProbe::kTypeCube || index < 0 || index >= int64_t(m_Rows.size()))
        return;
    m_Rows[index].textureID = TextureIDOrBlackCube(texture);
    m_Rows[index].decode = probe.GetDecodeValues();
}

// The pointers lead into the manager's own arrays, so a set must not be kept across RebuildData,
// which may reallocate them. The defaults are copied.
ReflectionProbeSet ReflectionProbes::GetProbeSet() const
{
    ReflectionProbeSet set;
    set.boxes = m_Boxes.data();
    set.rows = m_Rows.data();
    set.count = int32_t(m_Rows.size());
    set.defaults = m_Defaults;
    return set;
}

// Creates the camera on first use and again if it has been destroyed since; keeping an id instead
// of a pointer makes that detectable.
Camera& ReflectionProbes::GetProbeCamera()
{
    if (Object* object = Object::IDToPointer(m_ProbeCamera); object != nullptr && object->Is<Camera>())
        return *static_cast<Camera*>(object);
    GameObject* go = CreateGameObjectWithComponents("Reflection Probes Camera", {"Transform", "Camera"});
    go->SetHideFlags(ReflectionProbe::kHideFlags);
    Camera* camera = go->QueryComponent<Camera>();
    camera->SetEnabled(false);
    m_ProbeCamera = camera->GetInstanceID();
    return *camera;
}

// Two probes with equal keys can share pool textures, so whatever affects how those are created
// belongs in the key. The width of a resolved target replaces the probe's own resolution.
Hash128 ReflectionProbes::ComputeResourceKey(const ReflectionProbe& probe) const
{
    const RenderTexture* target = probe.GetTargetTexture();
    const uint64_t device = static_cast<uint64_t>(GetGraphicsCaps().rendererType);
    const int32_t type = probe.GetProbeType();
    const int32_t resolution = target != nullptr ? target->GetWidth() : probe.GetResolution();
    const uint8_t hdr = probe.UsesHDR() ? 1 : 0;
    const int32_t colorSpace = GetActiveColorSpace();
    const uint8_t linearLDR = colorSpace == kLinearColorSpace && hdr == 0 ? 1 : 0;
    // Packed by hand into 22 bytes, since hashing a struct would take in its undefined padding. A
    // new field needs both its size here and a put below.
    uint8_t bytes[8 + 4 + 4 + 1 + 4 + 1];
    uint8_t* at = bytes;
    auto put = [&at](const void* value, size_t size) {
        std::memcpy(at, value, size);
        at += size;
    };
    put(&device, 8);
    put(&type, 4);
    put(&resolution, 4);
    put(&hdr, 1);
    put(&colorSpace, 4);
    put(&linearLDR, 1);
    Hash128 key;
    // SpookyHash reads these two as seeds before writing the result, so they must start equal for
    // equal bytes to give equal keys.
    key.hash1 = 0;
    key.hash2 = 0;
    SpookyHash::Hash128(bytes, sizeof(bytes), &key.hash1, &key.hash2);
    return key;
}

// The entry comes back marked as in use, and the finish step or Unregister frees it. Two matching
// probes refreshed one after the other share one entry; if their refreshes overlap, each gets its
// own.
ReflectionProbeResources& ReflectionProbes::GetRenderResources(ReflectionProbe& probe)
{
    const Hash128 key = ComputeResourceKey(probe);
    for (ReflectionProbeResources* entry : m_Pool)
        if (entry->free && entry->key == key)
        {
            entry->free = false;
            return *entry;
        }
    ReflectionProbeResources* entry = VEXRA_NEW(ReflectionProbeResources, MemLabel::Renderer)();
    entry->key = key;
    entry->free = false;
    const bool mips = SupportsProbeMips();
    entry->textureA = probe.CreateCubeTexture(mips);
    entry->textureB = probe.CreateCubeTexture(mips);
    entry->ownsTextures = true;
    m_Pool.push_back(entry);
    return *entry;
}

void ReflectionProbes::PurgeFreeResources(bool deleteTextures)
{
    // Compacts in place: kept never passes the read position, so no unread entry is overwritten.
    // Used, free, used leaves the two used entries and kept = 2.
    size_t kept = 0;
    for (ReflectionProbeResources* entry : m_Pool)
    {
        if (!entry->free)
        {
            m_Pool[kept++] = entry;
            continue;
        }
        if (deleteTextures && entry->ownsTextures)
        {
            DeleteTexture(entry->textureA);
            DeleteTexture(entry->textureB);
        }
        VEXRA_DELETE(entry, MemLabel::Renderer);
    }
    // This can only shrink the array, so no uninitialized element appears.
    m_Pool.resize_uninitialized(kept);
}

// Turns a renderer's anchor into input for SelectReflectionProbes. A cube probe with a row on the
// anchor's object gives its index; otherwise the index stays -1 and the selection goes by outBox.
ReflectionProbe* GetReflectionProbeAnchor(const Transform* anchor, const AABB& rendererBox, AABB& outBox, int32_t& outIndex,
                                          int32_t& outImportance)
{
    outIndex = -1;
    outImportance = -1;
    outBox = rendererBox;
    if (anchor == nullptr)
        return nullptr;
    GameObject* go = anchor->GetGameObjectPtr();
    ReflectionProbe* probe = go != nullptr ? go->QueryComponent<ReflectionProbe>() : nullptr;
    if (probe != nullptr && probe->GetProbeType() == ReflectionProbe::kTypeCube && probe->GetDataIndex() >= 0)
    {
        outIndex = int32_t(probe->GetDataIndex());
        outImportance = probe->GetImportance();
        return probe;
    }
    // The renderer's extents are moved to the anchor, so overlap is judged there: a renderer at x
    // = 10 with extent 1 and an anchor at 0 tests -1..1.
    outBox = AABB(anchor->GetPosition(), rendererBox.GetExtent());
    return nullptr;
}

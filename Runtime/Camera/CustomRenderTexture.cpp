/*
 * Keeps textures whose contents a material draws up to date, through one manager that holds
 * registered textures as raw pointers. Setters and requests store values or queue work;
 * CustomRenderTextureManager::Update does the drawing, once while the frame number stays the same
 * unless forced. It rescans dependencies, rebuilds zone arrays and second buffers, then runs
 * initialisations, requested updates and realtime updates in that order. Zones become flat arrays
 * cut into batches that are drawn together. A double-buffered texture is drawn into its second
 * buffer while the shader samples the texture itself.
 */
#include "Runtime/Camera/CustomRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ProceduralDrawing.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/VexraPropertySheet.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/CopyTexture.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(CustomRenderTexture)
VEXRA_IMPLEMENT_OBJECT_EMPTY_VIRTUAL_TRANSFER(CustomRenderTexture)

namespace
{
CustomRenderTextureManager* s_Manager = nullptr;

constexpr uint32_t kSecondBufferHideFlags = 61;

// The shader property ids the updates set.
struct CustomTextureProperties
{
    int32_t centres, sizesAndRotations, primitiveIDs, parameters, info, self2D, self3D, selfCube;
};
// The ids are looked up once, on the first call. The initialisers go by position, so their order
// must match the struct's fields.
const CustomTextureProperties& Properties()
{
    static const CustomTextureProperties ids{
        ShaderPropertyName::Find("CustomRenderTextureCenters"),
        ShaderPropertyName::Find("CustomRenderTextureSizesAndRotations"),
        ShaderPropertyName::Find("CustomRenderTexturePrimitiveIDs"),
        ShaderPropertyName::Find("CustomRenderTextureParameters"),
        ShaderPropertyName::Find("_CustomRenderTextureInfo"),
        ShaderPropertyName::Find("_SelfTexture2D"),
        ShaderPropertyName::Find("_SelfTexture3D"),
        ShaderPropertyName::Find("_SelfTextureCube"),
    };
    return ids;
}

CustomRenderTexture* AsCustomRenderTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<CustomRenderTexture>() ? static_cast<CustomRenderTexture*>(object) : nullptr;
}

void Erase(std::vector<CustomRenderTexture*>& list, const CustomRenderTexture* texture)
{
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}

// Keeps the lists free of duplicates: a texture requested twice before the next update is queued
// once.
void AddOnce(std::vector<CustomRenderTexture*>& list, CustomRenderTexture* texture)
{
    if (std::find(list.begin(), list.end(), texture) == list.end())
        list.push_back(texture);
}

// The device events after which the textures' contents are gone: a device made (initialise, 0)
// or reset (7). A shutdown (1) asks for nothing.
constexpr int32_t kDeviceEventInitialize = 0;
constexpr int32_t kDeviceEventAfterReset = 7;
void OnGraphicsDeviceEvent(int32_t eventType)
{
    if (s_Manager != nullptr && (eventType == kDeviceEventInitialize || eventType == kDeviceEventAfterReset))
        s_Manager->OnDeviceCallback();
}
}  // namespace

// ---- The texture ----

CustomRenderTexture::CustomRenderTexture(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_ZoneCentres(label), m_ZoneSizesAndRotations(label), m_ZoneIDs(label), m_PassBatches(label)
{
}

// The manager's lists hold raw pointers, so a registered texture must leave them before its memory
// goes. After Destroy has cleared m_Registered there is nothing to leave.
CustomRenderTexture::~CustomRenderTexture()
{
    if (m_Registered && s_Manager != nullptr)
        s_Manager->Remove(*this);
    ReleaseSecondBuffer();
}

void CustomRenderTexture::InitializeClass()
{
    CustomRenderTextureManager::Create();
}

void CustomRenderTexture::CleanupClass()
{
    CustomRenderTextureManager::Destroy();
}

// Queues nothing: the next manager update compares material hashes and finds the change by itself.
void CustomRenderTexture::SetMaterial(Material* material)
{
    m_Material = material;
}

Material* CustomRenderTexture::GetMaterial() const
{
    return m_Material;
}

void CustomRenderTexture::SetInitializationMaterial(Material* material)
{
    m_InitMaterial = material;
}

void CustomRenderTexture::SetInitializationTexture(Texture* texture)
{
    m_InitTexture = texture;
    // The initialisation texture isn't part of the material hash, so a change must be announced
    // here for the dependencies to follow. An unregistered texture gets its scan when Add queues
    // it.
    if (s_Manager != nullptr && m_Registered)
        s_Manager->QueueRescan(*this);
}

void CustomRenderTexture::SetUpdateZones(const std::vector<CustomRenderTextureUpdateZone>& zones)
{
    m_Zones = zones;
    // Only marks the arrays stale; the next manager update rebuilds them. They also depend on
    // size, zone space, wrapping and the default pass, so a change to those reaches them only once
    // this flag is set.
    m_ZonesChanged = true;
}

void CustomRenderTexture::RegisterWithManager()
{
    if (s_Manager != nullptr && !m_Registered)
        s_Manager->Add(*this);
}

void CustomRenderTexture::Initialize()
{
    if (s_Manager != nullptr)
        s_Manager->QueueInitialize(*this);
}

void CustomRenderTexture::Update()
{
    if (s_Manager != nullptr)
        s_Manager->QueueUpdate(*this);
}

// FNV-1a over the material's id, its shader's id and its texture slots. Colours and numbers aren't
// mixed in, so changing those alone doesn't make the manager queue a redraw. Zero stands for no
// material.
uint32_t CustomRenderTexture::ComputeMaterialHash(const Material* material) const
{
    if (material == nullptr)
        return 0;
    // The shader and the textures it samples: what the dependency scan reads.
    uint32_t hash = 2166136261u;
    const auto mix = [&hash](int32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            hash = (hash ^ ((static_cast<uint32_t>(value) >> shift) & 0xFFu)) * 16777619u;
    };
    mix(material->GetInstanceID());
    mix(material->GetShaderPPtr().GetInstanceID());
    std::vector<std::pair<int32_t, VexraTexEnv>> textures;
    material->GetSavedProperties().GetSortedTexEnvs(textures);
    for (const auto& [name, texture] : textures)
    {
        mix(name);
        mix(texture.m_Texture.GetInstanceID());
    }
    // A computed 0 would look like a missing material, so it becomes 1.
    return hash == 0 ? 1u : hash;
}

void CustomRenderTexture::ScanDependencies()
{
    m_MaterialHash = ComputeMaterialHash(m_Material);
    m_InitMaterialHash = m_InitSource == kInitSourceMaterial ? ComputeMaterialHash(m_InitMaterial) : 0;
    m_DependsOn.clear();
    const auto link = [this](int32_t instanceID) {
        CustomRenderTexture* other = AsCustomRenderTexture(instanceID);
        // The texture itself is left out: DrawUpdate may bind it to its own material as the self
        // texture, and that puts no constraint on the order.
        if (other != nullptr && other != this &&
            std::find(m_DependsOn.begin(), m_DependsOn.end(), other->GetInstanceID()) == m_DependsOn.end())
            m_DependsOn.push_back(other->GetInstanceID());
    };
    link(m_InitTexture.GetInstanceID());
    for (const Material* material : {static_cast<const Material*>(m_Material), static_cast<const Material*>(m_InitMaterial)})
    {
        if (material == nullptr)
            continue;
        std::vector<std::pair<int32_t, VexraTexEnv>> textures;
        material->GetSavedProperties().GetSortedTexEnvs(textures);
        for (const auto& [name, texture] : textures)
            link(texture.m_Texture.GetInstanceID());
    }
}

// Appends one entry to the three parallel arrays and either extends the last batch or opens a new
// one. Batches store no offset, so their counts must add up to the arrays' length, in the same
// order. The rotation travels in the fourth component of the size.
void CustomRenderTexture::AddZone(const CustomRenderTextureUpdateZone& zone, float cx, float cy, uint32_t index)
{
    m_ZoneCentres.push_back(Vector4f(cx, cy, zone.centreAndRotation.z, 0.0f));
    m_ZoneSizesAndRotations.push_back(Vector4f(zone.size.x, zone.size.y, zone.size.z, zone.centreAndRotation.w));
    m_ZoneIDs.push_back(index);
    // Pass -1 means m_ShaderPass, so both spellings may share a batch: with m_ShaderPass 2, zones
    // with passes -1, 2, 2 and no swap form one batch of three.
    const auto isDefault = [this](int32_t pass) { return pass == -1 || pass == m_ShaderPass; };
    if (!m_PassBatches.empty())
    {
        PassBatch& last = m_PassBatches.back();
        const bool samePass = last.pass == zone.pass || (isDefault(last.pass) && isDefault(zone.pass));
        // A zone that needs a swap opens its own batch, because the copy can happen only between
        // draws; later zones may still join it. The count limit matches the fixed array in
        // DrawUpdate.
        if (last.count < kMaxZonesPerBatch && !zone.needsSwap && samePass)
        {
            ++last.count;
            return;
        }
    }
    m_PassBatches.push_back(PassBatch{zone.pass, 1, zone.needsSwap});
}

void CustomRenderTexture::RebuildZoneArraysIfChanged()
{
    if (!m_ZonesChanged)
        return;
    m_ZonesChanged = false;
    m_ZoneCentres.clear();
    m_ZoneSizesAndRotations.clear();
    m_ZoneIDs.clear();
    m_PassBatches.clear();
    const bool pixels = m_ZoneSpace == kZoneSpacePixel;
    const float width = static_cast<float>(GetWidth()), height = static_cast<float>(GetHeight());
    if (m_Zones.empty())
    {
        // Without zones a single one stands for the whole texture. Pixel space needs the real
        // extent; otherwise the zone type's defaults stay.
        CustomRenderTextureUpdateZone whole;
        if (pixels)
        {
            const float depth = static_cast<float>(GetVolumeDepth());
            whole.centreAndRotation = Vector4f(width * 0.5f, height * 0.5f, depth * 0.5f, 0.0f);
            whole.size = Vector4f(width, height, depth, 0.0f);
        }
        AddZone(whole, whole.centreAndRotation.x, whole.centreAndRotation.y, 0);
        return;
    }
    for (size_t i = 0; i < m_Zones.size(); ++i)
    {
        const CustomRenderTextureUpdateZone& zone = m_Zones[i];
        const uint32_t index = static_cast<uint32_t>(i);
        const float cx = zone.centreAndRotation.x, cy = zone.centreAndRotation.y;
        AddZone(zone, cx, cy, index);
        if (!m_WrapZones)
            continue;
        // Copies shifted by one texture across each edge the zone's bounding circle crosses.
        const float ux = pixels ? cx / width : cx, uy = pixels ? cy / height : cy;
        const float halfX = zone.size.x * 0.5f, halfY = zone.size.y * 0.5f;
        // The half diagonal covers the zone at any rotation in the plane. In normalised space a
        // 0.2 by 0.2 zone at (0.95, 0.05) has r of about 0.141: it crosses x = 1 and y = 0, so dx
        // is -1, dy is 1, and the copies land at (-0.05, 0.05), (0.95, 1.05) and (-0.05, 1.05).
        float r = std::sqrt(halfX * halfX + halfY * halfY);
        if (pixels)
            r /= std::max(width, 1.0f);
        const float shiftX = pixels ? width : 1.0f, shiftY = pixels ? height : 1.0f;
        const float dx = ux + r > 1.0f ? -shiftX : (ux - r < 0.0f ? shiftX : 0.0f);
        const float dy = uy + r > 1.0f ? -shiftY : (uy - r < 0.0f ? shiftY : 0.0f);
        if (dx != 0.0f)
            AddZone(zone, cx + dx, cy, index);
        if (dy != 0.0f)
            AddZone(zone, cx, cy + dy, index);
        // A zone over a corner also shows at the opposite corner. The copies keep the zone's
        // index, so the shader sees them as the same zone.
        if (dx != 0.0f && dy != 0.0f)
            AddZone(zone, cx + dx, cy + dy, index);
    }
}

void CustomRenderTexture::ReleaseSecondBuffer()
{
    if (m_SecondBuffer == nullptr)
        return;
    RenderTexture* buffer = m_SecondBuffer;
    m_SecondBuffer = nullptr;
    buffer->Release();
    Object::DestroySingleObject(buffer->GetInstanceID());
}

// The second buffer must match the texture in size, format, dimension and mip settings, because
// whole contents are copied between the two. A difference in any compared property replaces it; an
// unchanged texture keeps its buffer and returns early.
void CustomRenderTexture::ManageSecondBuffer()
{
    if (!m_DoubleBuffered)
    {
        ReleaseSecondBuffer();
        return;
    }
    const uint32_t kMatchedFlags = kRTFlagMipMap | kRTFlagSRGB | kRTFlagGenerateMips;
    if (m_SecondBuffer != nullptr && m_SecondBuffer->GetWidth() == GetWidth() &&
        m_SecondBuffer->GetHeight() == GetHeight() && m_SecondBuffer->GetVolumeDepth() == GetVolumeDepth() &&
        m_SecondBuffer->GetColorFormat() == GetColorFormat() && m_SecondBuffer->GetDimension() == GetDimension() &&
        (m_SecondBuffer->GetFlags() & kMatchedFlags) == (GetFlags() & kMatchedFlags) &&
        m_SecondBuffer->GetDepthFormat() == GetDepthFormat())
        return;
    ReleaseSecondBuffer();
    RenderTexture* buffer = Object::Produce<RenderTexture>();
    buffer->Reset();
    buffer->SetHideFlags(kSecondBufferHideFlags);
    buffer->SetName(Format("%s_2", GetName()).c_str());
    buffer->SetFormat(GetColorFormat());
    buffer->SetWidth(GetWidth());
    buffer->SetHeight(GetHeight());
    buffer->SetVolumeDepth(GetVolumeDepth());
    buffer->SetSRGBReadWrite(GetSRGBReadWrite());
    buffer->SetMipMap(GetMipMap());
    buffer->SetGenerateMips((GetFlags() & kRTFlagGenerateMips) != 0);
    buffer->SetDepth(GetDepthFormat());
    buffer->SetDimension(GetDimension());
    buffer->AwakeFromLoad(kDefaultAwakeFromLoad);
    buffer->Create();
    m_SecondBuffer = buffer;
}

// ---- The manager ----

CustomRenderTextureManager* GetCustomRenderTextureManager()
{
    return s_Manager;
}

void CustomRenderTextureManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = VEXRA_NEW(CustomRenderTextureManager, MemLabel::Renderer)();
    GetGlobalCallbackArrays().graphicsDeviceEvent.Register(&OnGraphicsDeviceEvent);
}

void CustomRenderTextureManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    GetGlobalCallbackArrays().graphicsDeviceEvent.Unregister(&OnGraphicsDeviceEvent);
    // Textures may outlive the manager: with the flag cleared, their destructors skip Remove and
    // RegisterWithManager can add them to a new one.
    for (CustomRenderTexture* texture : s_Manager->m_All)
        texture->m_Registered = false;
    VEXRA_DELETE(s_Manager, MemLabel::Renderer);
    s_Manager = nullptr;
}

void CustomRenderTextureManager::Add(CustomRenderTexture& texture)
{
    AddOnce(m_All, &texture);
    texture.m_Registered = true;
    texture.m_MaterialHash = 0;   // the first update scans it
    AddOnce(m_Rescan, &texture);
    AddOnce(m_InitializeOnce, &texture);
    // Realtime textures are picked from m_All in Update; the others need this one request to get
    // their first drawn contents.
    if (texture.m_UpdateMode != CustomRenderTexture::kUpdateRealtime)
        AddOnce(m_UpdateOnce, &texture);
    m_ResortPerFrame = true;
}

void CustomRenderTextureManager::Remove(CustomRenderTexture& texture)
{
    for (std::vector<CustomRenderTexture*>* list : {&m_All, &m_InitializeOnce, &m_UpdateOnce, &m_Rescan})
        Erase(*list, &texture);
    texture.m_Registered = false;
    m_ResortPerFrame = true;
}

void CustomRenderTextureManager::QueueInitialize(CustomRenderTexture& texture)
{
    AddOnce(m_InitializeOnce, &texture);
}

void CustomRenderTextureManager::QueueRescan(CustomRenderTexture& texture)
{
    AddOnce(m_Rescan, &texture);
}

void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture)
{
    AddOnce(m_UpdateOnce, &texture);
}

// With A, B, C listed and A depending on C, the result is C, A, B. If A and B depend on each
// other, the walk from A skips the way back and gives B, A.
void CustomRenderTextureManager::SortByDependencies(std::vector<CustomRenderTexture*>& list)
{
    // A depth-first walk in list order that emits each texture after what it depends on; a
    // dependency still on the walk's path closes a cycle and is skipped there, which breaks the
    // cycle at the same place every time. Iterative: a long chain needs no deep call stack.
    const size_t count = list.size();
    std::vector<uint8_t> state(count, 0);   // 0 unvisited, 1 on the path, 2 emitted
    std::vector<CustomRenderTexture*> sorted;
    sorted.reserve(count);
    // Answers the list's size for a texture that isn't in this list, which the walk takes as no
    // dependency to wait for.
    const auto position = [&list](int32_t instanceID) -> size_t {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->GetInstanceID() == instanceID)
                return i;
        return list.size();
    };
    std::vector<std::pair<size_t, size_t>> path;   // (texture, next dependency to look at)
    for (size_t start = 0; start < count; ++start)
    {
        if (state[start] != 0)
            continue;
        state[start] = 1;
        path.emplace_back(start, 0);
        while (!path.empty())
        {
            // These are references into path, which the emplace_back below may move, so next is
            // advanced first and nothing reads them between that call and the continue.
            auto& [node, next] = path.back();
            const std::vector<int32_t>& dependencies = list[node]->m_DependsOn;
            if (next < dependencies.size())
            {
                const size_t dependency = position(dependencies[next++]);
                if (dependency < count && state[dependency] == 0)
                {
                    state[dependency] = 1;
                    path.emplace_back(dependency, 0);
                }
                continue;
            }
            state[node] = 2;
            sorted.push_back(list[node]);
            path.pop_back();
        }
    }
    list.swap(sorted);
}

void CustomRenderTextureManager::Update(int32_t frame, float deltaTime, bool force)
{
    m_LastUpdated.clear();
    // A repeated frame number ends here, so time isn't added twice; force runs the whole update
    // again, deltaTime included.
    if (frame == m_LastFrame && !force)
        return;
    m_LastFrame = frame;
    // The scans run before the hash comparison below and store fresh hashes, so a newly added
    // texture isn't taken for one whose material changed.
    for (CustomRenderTexture* texture : m_Rescan)
        texture->ScanDependencies();
    if (!m_Rescan.empty())
        m_ResortPerFrame = true;
    m_Rescan.clear();
    for (CustomRenderTexture* texture : m_All)
    {
        texture->m_TimeSinceLastUpdate += deltaTime;
        if (!texture->IsCreated())
            texture->Create();
        texture->RebuildZoneArraysIfChanged();
        texture->ManageSecondBuffer();
        const uint32_t materialHash = texture->ComputeMaterialHash(texture->m_Material);
        const uint32_t initHash = texture->m_InitSource == CustomRenderTexture::kInitSourceMaterial
                                      ? texture->ComputeMaterialHash(texture->m_InitMaterial)
                                      : 0;
        // Catches material, shader or texture slot changes that no setter reported. Realtime
        // textures redraw by their period anyway, so only the others are queued.
        if (materialHash != texture->m_MaterialHash || initHash != texture->m_InitMaterialHash)
        {
            texture->ScanDependencies();
            m_ResortPerFrame = true;
            if (texture->m_UpdateMode != CustomRenderTexture::kUpdateRealtime)
                AddOnce(m_UpdateOnce, texture);
        }
    }
    // Initialisation goes first, so that an update queued for the same frame draws over the
    // initial contents and isn't wiped by them. Requested updates precede realtime ones; each list
    // is sorted by itself, so dependencies order textures only within one list.
    InitializeList(m_InitializeOnce);
    UpdateList(m_UpdateOnce, true);
    std::vector<CustomRenderTexture*> perFrame;
    for (CustomRenderTexture* texture : m_All)
        if (texture->m_UpdateMode == CustomRenderTexture::kUpdateRealtime)
            perFrame.push_back(texture);
    UpdateList(perFrame, true);
    m_UpdateOnce.clear();
    m_InitializeOnce.clear();
    m_ResortPerFrame = false;
}

// Only queues work; the drawing waits for the next Update. Realtime textures need no update
// request, as their period brings them round again.
void CustomRenderTextureManager::OnDeviceCallback()
{
    for (CustomRenderTexture* texture : m_All)
    {
        if (texture->m_InitMode != CustomRenderTexture::kInitializeOnLoad)
            AddOnce(m_InitializeOnce, texture);
        if (texture->m_UpdateMode != CustomRenderTexture::kUpdateRealtime)
            AddOnce(m_UpdateOnce, texture);
    }
}

namespace
{
// The elements an update or initialisation covers: cube faces (masked), volume slices, or one.
struct Element
{
    int32_t face;
    int32_t slice;
};
void CollectElements(const CustomRenderTexture& texture, uint32_t faceMask, std::vector<Element>& out)
{
    out.clear();
    if (texture.GetDimension() == kTexDimCube)
    {
        // Bit n of the mask selects face n: mask 5 gives faces 0 and 2, and mask 0 gives no
        // element, so nothing is drawn.
        for (int32_t face = 0; face < 6; ++face)
            if ((faceMask >> face) & 1u)
                out.push_back(Element{face, 0});
        return;
    }
    if (texture.GetDimension() == kTexDim3D)
    {
        for (int32_t slice = 0; slice < texture.GetVolumeDepth(); ++slice)
            out.push_back(Element{-1, slice});
        return;
    }
    out.push_back(Element{-1, 0});
}

void SetTarget(RenderTexture* target, const Element& element)
{
    RenderTexture::SetActive(target, 0, element.face, element.slice, 0);
}
}  // namespace

void CustomRenderTextureManager::InitializeList(const std::vector<CustomRenderTexture*>& list)
{
    if (list.empty())
        return;
    RenderTexture* saved = RenderTexture::GetActive(0);
    std::vector<Element> elements;
    PassApplyContext& context = GetDefaultPassContext();
    const CustomTextureProperties& ids = Properties();
    for (CustomRenderTexture* texture : list)
    {
        CollectElements(*texture, texture->m_CubeFaceMask, elements);
        const float depth = static_cast<float>(std::max(texture->GetVolumeDepth(), 1));
        for (const Element& element : elements)
        {
            // Both buffers get the initial contents, because the next update copies the second
            // buffer over the texture before it draws.
            RenderTexture* targets[2] = {texture->m_DoubleBuffered ? texture->m_SecondBuffer : nullptr, texture};
            for (RenderTexture* target : targets)
            {
                if (target == nullptr)
                    continue;
                Material* initMaterial = texture->m_InitMaterial;
                Texture* initTexture = texture->m_InitTexture;
                const int32_t index = element.face >= 0 ? element.face : element.slice;
                // The choice falls through in order: material source with a material, then
                // texture, then clear colour. A material source without a material therefore still
                // uses the initialisation texture if there is one.
                if (texture->m_InitSource == CustomRenderTexture::kInitSourceMaterial && initMaterial != nullptr)
                {
                    // The second component is the element's position in depth: slice 2 of 8 gives
                    // 0.25. DrawUpdate packs both vectors the same way, so a change to the layout
                    // must be made in both places.
                    initMaterial->SetRuntimeVector(
                        ids.parameters,
                        Vector4f(texture->m_ZoneSpace == CustomRenderTexture::kZoneSpacePixel ? 1.0f : 0.0f,
                                 static_cast<float>(index) / depth,
                                 texture->GetDimension() == kTexDim3D ? 1.0f : 0.0f, 0.0f));
                    initMaterial->SetRuntimeVector(ids.info, Vector4f(static_cast<float>(texture->GetWidth()),
                                                                      static_cast<float>(texture->GetHeight()), depth,
                                                                      static_cast<float>(index)));
                    Graphics::BlitMaterial(context, nullptr, target, element.slice, initMaterial, 0,
                                           Graphics::kBlitSetTarget, element.face, Vector2f(1, 1), Vector2f(0, 0));
                }
                else if (initTexture != nullptr)
                {
                    Graphics::Blit(context, initTexture, target, element.slice, false);
                }
                else
                {
                    SetTarget(target, element);
                    CurrentGraphicsDevice().Clear(1, texture->m_InitColor, 1.0f, 0);
                }
            }
        }
    }
    RenderTexture::SetActive(saved, 0, -1, 0, 0);
}

void CustomRenderTextureManager::UpdateList(std::vector<CustomRenderTexture*>& list, bool sort)
{
    if (list.empty())
        return;
    if (sort)
        SortByDependencies(list);
    RenderTexture* saved = RenderTexture::GetActive(0);
    std::vector<Element> elements;
    for (CustomRenderTexture* texture : list)
    {
        // A period of 0 draws on every run. With a period of 0.1 and frames of 0.04 the sum
        // reaches 0.12 on the third frame; it then restarts at 0 and the extra 0.02 is dropped.
        if (texture->m_UpdateMode == CustomRenderTexture::kUpdateRealtime &&
            texture->m_TimeSinceLastUpdate < texture->m_UpdatePeriod)
            continue;
        texture->m_TimeSinceLastUpdate = 0.0f;
        // The second buffer holds the previous result. It goes into the texture before drawing, so
        // the shader reads that state while the new one is written.
        if (texture->m_DoubleBuffered && texture->m_SecondBuffer != nullptr)
            Graphics::CopyTexture(texture->m_SecondBuffer, texture);
        CollectElements(*texture, texture->m_CubeFaceMask, elements);
        for (const Element& element : elements)
        {
            SetTarget(texture->m_DoubleBuffered && texture->m_SecondBuffer != nullptr ? texture->m_SecondBuffer : texture,
                      element);
            DrawUpdate(*texture, element.face >= 0 ? element.face : element.slice);
        }
        m_LastUpdated.push_back(texture->GetInstanceID());
    }
    RenderTexture::SetActive(saved, 0, -1, 0, 0);
}

void CustomRenderTextureManager::DrawUpdate(CustomRenderTexture& texture, int32_t element)
{
    Material* material = texture.m_Material;
    if (material == nullptr)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    const CustomTextureProperties& ids = Properties();
    const float width = static_cast<float>(texture.GetWidth()), height = static_cast<float>(texture.GetHeight());
    const float depth = static_cast<float>(std::max(texture.GetVolumeDepth(), 1));
    const bool pixels = texture.m_ZoneSpace == CustomRenderTexture::kZoneSpacePixel;
    device.SetViewport(RectInt{0, 0, texture.GetWidth(), texture.GetHeight()});
    material->SetRuntimeVector(ids.info, Vector4f(width, height, depth, static_cast<float>(element)));
    material->SetRuntimeVector(ids.parameters, Vector4f(pixels ? 1.0f : 0.0f, static_cast<float>(element) / depth,
                                                        texture.GetDimension() == kTexDim3D ? 1.0f : 0.0f,
                                                        0.0f));
    const int32_t dimension = texture.GetDimension();
    // Without double buffering the texture is the render target and can't be sampled at the same
    // time, so the shader gets none. Slots of other dimensions are set to null, which drops what
    // another texture sharing the material left there.
    Texture* self = texture.m_DoubleBuffered ? &texture : nullptr;
    material->SetTexture(ids.self2D, dimension == kTexDim2D ? self : nullptr);
    material->SetTexture(ids.self3D, dimension == kTexDim3D ? self : nullptr);
    material->SetTexture(ids.selfCube, dimension == kTexDimCube ? self : nullptr);

    const int32_t passCount = material->GetPassCount();
    size_t offset = 0;
    for (size_t i = 0; i < texture.m_PassBatches.size(); ++i)
    {
        const CustomRenderTexture::PassBatch& batch = texture.m_PassBatches[i];
        // The first batch needs no copy, since UpdateList made one before the first element. Later
        // ones copy what earlier batches drew, so that a zone can read it.
        if (i > 0 && batch.needsSwap && texture.m_DoubleBuffered && texture.m_SecondBuffer != nullptr)
            Graphics::CopyTexture(texture.m_SecondBuffer, &texture);
        const int32_t pass = batch.pass == -1 ? texture.m_ShaderPass : batch.pass;
        const size_t count = static_cast<size_t>(batch.count);
        material->SetVectorArray(ids.centres, texture.m_ZoneCentres.data() + offset, batch.count);
        material->SetVectorArray(ids.sizesAndRotations, texture.m_ZoneSizesAndRotations.data() + offset, batch.count);
        // The 32-bit zone indices go over unchanged in the float array.
        float primitiveIDs[CustomRenderTexture::kMaxZonesPerBatch];
        // Copying the bytes keeps each index exact: zone 1 arrives as the bit pattern 1, not as
        // 1.0, and the shader has to read it as an integer. AddZone's limit keeps the count within
        // the array.
        std::memcpy(primitiveIDs, texture.m_ZoneIDs.data() + offset, count * sizeof(float));
        material->SetFloatArray(ids.primitiveIDs, primitiveIDs, batch.count);
        // A pass that is out of range or fails to apply skips the draw. Each zone takes six
        // vertices, two triangles, so three zones make 18.
        if (pass >= 0 && pass < passCount && material->SetPass(pass, GetDefaultPassContext()) != -1)
            Graphics::DrawProcedural(kPrimitiveTriangles, 6 * batch.count, 1);   // the program places each zone
        // Advances even when the draw was skipped, so the next batch still starts at its own
        // zones.
        offset += count;
    }
}

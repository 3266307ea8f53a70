/*
 * Turns the state of a procedural material into generation requests and takes the results back.
 * Waking, rebuilding and animating lead to QueueSubstance, which copies inputs, outputs, flags and
 * link into a SubstanceRequest for the SubstanceSystem; ApplyRequest later carries the link and a
 * few flags back. Setting an input only marks it, so a rebuild has to follow before the textures
 * can change. m_Flags, m_HasEngineHandle and m_PendingGeneration are shared by nearly all of these
 * steps: they settle whether a request is dropped, merged with a pending one, packed first or
 * generated directly.
 */
#include "Runtime/Procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/ObjectDestruction.h"

#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Serialize/SerializeHash128.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Textures/Texture2D.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ProceduralMaterial)

int32_t SubstanceInputComponentCount(int32_t internalType)
{
    // Kinds outside these cases, the image kind 5 among them, have no scalar components. The count
    // of 0 makes the loops and byte compares of the callers do nothing for them.
    switch (internalType)
    {
        case 0: case 4: return 1;
        case 1: case 8: return 2;
        case 2: case 9: return 3;
        case 3: case 10: return 4;
        default: return 0;
    }
}

// The order of the calls is the stored layout, so a field cannot be moved without breaking
// existing data. linkedIdentifier is not stored; ApplyRequest fills it in after packing.
template <class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    // The set goes through a vector of its values in ascending order; a read collapses repeats.
    std::vector<uint32_t> altered;
    if (!transfer.IsReading())
        altered.assign(alteredTexturesUID.begin(), alteredTexturesUID.end());
    transfer.TransferWithTypeString(altered, "alteredTexturesUID", "set");
    // The vector is left unfilled for a reading transfer, so replacing the set during a remap pass
    // would empty it.
    if (transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
    {
        alteredTexturesUID.clear();
        alteredTexturesUID.insert(altered.begin(), altered.end());
    }
    transfer.Transfer(enumValues, "enumValues");
    // Whatever was stored, a freshly read input counts as not changed but due for application:
    // stored flags of 0x5 become 0x9.
    if (transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
        flags = (flags & ~(kSubstanceInputStoredChanged | kSubstanceInputApplyAlways)) | kSubstanceInputApplyAlways;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() = default;

namespace
{
ProceduralTexture* dynamic_pptr_cast_texture(int32_t instanceID)
{
    // Requests refer to textures by instance ID, and a texture may be gone by the time one comes
    // back. An unknown ID or an object of another class gives null instead of a bad downcast.
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->Is<ProceduralTexture>() ? static_cast<ProceduralTexture*>(object) : nullptr;
}

// The engine texture format of an output's Format: 0 PVRTC RGBA 4, 2 PVRTC RGB 4, else RGBA32.
int32_t ProceduralTextureFormat(int32_t format)
{
    return format == 0 ? 33 : format == 2 ? 32 : 4;
}

// The integer counterparts of the float kinds 0 to 3: kinds 4, 8, 9 and 10 have 1, 2, 3 and 4
// components.
bool IsIntegerKind(int32_t internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

// Behaviours that queue nothing on waking; a generation asked for later is marked with
// kProceduralFlagForceGenerated.
bool IsDeferredBehavior(int32_t behavior)
{
    return behavior == kProceduralLoadingDoNothing || behavior == kProceduralLoadingDoNothingAndCache;
}
}  // namespace

void SanitizeSubstanceInputValue(const SubstanceInput& input, float value[4])
{
    if (input.type == kSubstanceInputTypeEnum && !input.enumValues.empty())
    {
        const int32_t chosen = static_cast<int32_t>(value[0]);
        bool listed = false;
        for (const SubstanceEnumItem& item : input.enumValues)
            listed = listed || item.value == chosen;
        // A choice that is not in the list falls back to the first entry: with items 10, 20 and
        // 30, a value of 7 becomes 10.
        if (!listed)
            value[0] = static_cast<float>(input.enumValues[0].value);
    }
    const int32_t count = SubstanceInputComponentCount(input.internalType);
    const bool integer = IsIntegerKind(input.internalType);
    for (int32_t c = 0; c < count; ++c)
    {
        if (integer)
            value[c] = static_cast<float>(static_cast<int32_t>(value[c] + 0.5f));
        // Clamping comes after the rounding, and integer kinds cut their bounds to whole numbers
        // first so that the result stays whole: bounds of 0.5 and 7.9 act as 0 and 7. Should the
        // bounds be crossed, the maximum wins because it is applied last.
        if ((input.flags & kSubstanceInputClamp) != 0)
        {
            const float low = integer ? static_cast<float>(static_cast<int32_t>(input.minimum)) : input.minimum;
            const float high = integer ? static_cast<float>(static_cast<int32_t>(input.maximum)) : input.maximum;
            value[c] = std::min(std::max(value[c], low), high);
        }
    }
}

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RefreshFromPackage();
    m_Flags |= kProceduralFlagRegenerateAll;
    // The test works by exclusion, so a value outside the enumeration generates as well.
    const bool generates = m_LoadingBehavior != kProceduralLoadingDoNothing &&
                           m_LoadingBehavior != kProceduralLoadingBakeAndKeep &&
                           m_LoadingBehavior != kProceduralLoadingBakeAndDiscard &&
                           m_LoadingBehavior != kProceduralLoadingDoNothingAndCache;
    // RefreshFromPackage has just run, so the broken bit is up to date here. The count is set to
    // 1, not raised, before queueing, because QueueSubstance expects its caller to have counted
    // the generation already.
    if (generates && (m_Flags & kProceduralFlagBroken) == 0)
    {
        m_PendingGeneration = 1;
        QueueSubstance(false);
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->AddAnimated(*this);
}

void ProceduralMaterial::RefreshFromPackage()
{
    // Each failed check sets the broken bit and stops at once. Nothing here clears the bit again,
    // so calling this after a repair does not by itself make the material usable.
    if (m_Textures.empty())
    {
        m_Flags |= kProceduralFlagBroken;
        return;
    }
    if (m_SubstancePackage.Get() == nullptr)
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        // Only a 'BakeAndDiscard' material can do without its package, since its textures carry
        // baked data; the textures are still checked below.
        if (m_LoadingBehavior != kProceduralLoadingBakeAndDiscard)
        {
            m_Flags |= kProceduralFlagBroken;
            return;
        }
    }
    for (PPtr<ProceduralTexture>& texture : m_Textures)
    {
        ProceduralTexture* found = texture;
        if (found == nullptr)
        {
            texture = PPtr<ProceduralTexture>();
            m_Flags |= kProceduralFlagBroken;
            return;
        }
        // Only a texture without a material is claimed. Textures that a clone still shares
        // therefore keep pointing to the source material.
        if (found->GetSubstanceMaterial().Get() == nullptr)
            found->SetSubstanceMaterial(this);
    }
}

void ProceduralMaterial::QueueSubstance(bool immediate)
{
    // Tested before the frozen state, so a material that is both broken and frozen returns quietly
    // instead of raising.
    if ((m_Flags & kProceduralFlagBroken) != 0)
        return;
    if (IsFrozen())
        Scripting::RaiseInvalidOperationException(
            "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used anymore.", GetName(),
            "QueueSubstance");
    SubstanceSystem& system = CreateSubstanceSystem();
    const bool playing = IsWorldPlaying();
    // The request is a snapshot: later changes to the inputs do not reach it unless the merge
    // below copies them in. Copying m_Link shares ownership, so the linked block outlives a
    // ReleaseLink made while the request is under way.
    auto makeRequest = [this] {
        auto* request = VEXRA_NEW(SubstanceRequest, MemLabel::Substance)();
        request->materialInstanceID = GetInstanceID();
        request->flags = m_Flags;
        request->loadingBehavior = m_LoadingBehavior;
        request->linked = m_HasEngineHandle;
        request->link = m_Link;
        if (SubstanceArchive* archive = m_SubstancePackage)
            request->package = archive->GetSharedPackageData();
        request->inputs = m_Inputs;
        ReadSubstanceImageInputs(m_Inputs, request->images);
        std::memcpy(request->hash, &m_Hash, 16);
        for (PPtr<ProceduralTexture>& pointer : m_Textures)
        {
            // A missing texture still gets a record, left at its defaults, so the outputs keep the
            // order and number of m_Textures.
            SubstanceOutputRecord record;
            if (ProceduralTexture* texture = pointer)
            {
                const SubstanceOutputDescription& output = texture->GetOutput();
                record.textureID = texture->GetInstanceID();
                // The 64-bit identifier holds the package's own UID in its upper half and the
                // linked one in its lower half: 0x0000000500000009 splits into 5 and 9. The alpha
                // source below is split the same way.
                record.packageUid = static_cast<uint32_t>(output.substanceTextureUID >> 32);
                record.linkedUid = static_cast<uint32_t>(output.substanceTextureUID);
                record.textureFormat = ProceduralTextureFormat(output.format);
                record.mipmaps = m_GenerateMipmaps ? output.mipmaps : 1;
                record.usageMode = texture->GetOutputUsageMode();
                record.alphaSource = output.alphaSource;
                record.alphaSourceIsGrayscale = output.alphaSourceIsGrayscale;
                record.alphaSourceIsInverted = output.alphaSourceIsInverted;
                record.alphaPackageUid = static_cast<uint32_t>(output.alphaSourceUID >> 32);
                record.alphaLinkedUid = static_cast<uint32_t>(output.alphaSourceUID);
            }
            request->outputs.push_back(record);
        }
        return request;
    };
    if (m_HasEngineHandle)
    {
        // The two kinds of request have separate command types, so an immediate request never
        // merges with an ordinary one that is pending.
        const uint32_t type = immediate ? kSubstanceCommandSetIdleBudget : kSubstanceCommandGenerate;
        if (SubstanceCommand* pending = system.FindPendingCommand(type, GetInstanceID()))
        {
            SubstanceRequest& request = *static_cast<SubstanceRequest*>(pending->pointer);
            // Only what changes between two calls is refreshed; the outputs, package, link and
            // hash stay as they were when the request was first made.
            request.flags = m_Flags;
            request.loadingBehavior = m_LoadingBehavior;
            request.inputs = m_Inputs;
            ReadSubstanceImageInputs(m_Inputs, request.images);
            // The caller counted this call, but the pending request now answers for both: two
            // rebuilds in a row take the count to 1, then 2, then back to 1.
            if (!immediate)
                LowerPendingGenerationCount();
            return;
        }
        SubstanceCommand command;
        command.type = type;
        command.pointer = makeRequest();
        system.QueuePending(command);
        return;
    }
    // Has to come before makeRequest, which copies m_Flags into the request.
    if (playing && IsDeferredBehavior(m_LoadingBehavior))
        m_Flags |= kProceduralFlagForceGenerated;
    if (system.FindPendingCommand(kSubstanceCommandQueueForPacking, GetInstanceID()) != nullptr)
    {
        // While playing in 'BakeAndDiscard', RebuildTextures and CloneTextures return before
        // raising the count, so there is nothing to take back.
        if (!(playing && m_LoadingBehavior == kProceduralLoadingBakeAndDiscard))
            LowerPendingGenerationCount();
        return;
    }
    system.QueueForPacking(makeRequest());
}

void ProceduralMaterial::RebuildTextures()
{
    // CloneTextures raises the count and queues the material itself; going on from here would
    // count the generation twice.
    if ((m_Flags & kProceduralFlagClonedTextures) != 0)
    {
        CloneTextures(true);
        return;
    }
    if (IsWorldPlaying() && m_LoadingBehavior == kProceduralLoadingBakeAndDiscard)
        return;
    // A frozen material raises without counting a generation that never comes.
    if (!IsFrozen())
        ++m_PendingGeneration;
    QueueSubstance(false);
}

ProceduralMaterial& ProceduralMaterial::Clone(ProceduralMaterial& source)
{
    ProceduralMaterial& clone = *Object::Produce<ProceduralMaterial>(MemLabel::Material);
    clone.Reset();
    // The new object has no textures yet, so waking it finds it broken and queues nothing. The
    // flags copied from the source further down replace that broken bit.
    clone.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone.SetShaderReference(source.GetShaderPPtr());
    clone.GetSavedProperties() = source.GetSavedProperties();
    clone.m_SubstancePackage = source.m_SubstancePackage;
    clone.m_PrototypeName = source.m_PrototypeName;
    clone.m_Width = source.m_Width;
    clone.m_Height = source.m_Height;
    clone.m_GenerateMipmaps = source.m_GenerateMipmaps;
    // Copies the pointers only, so both materials now show the same texture objects.
    clone.m_Textures = source.m_Textures;
    clone.m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    clone.m_Inputs = source.m_Inputs;
    constexpr uint32_t kShared = kProceduralFlagClonedTextures | kProceduralFlagSharedLinkedData;
    // Source flags of 0x80020 give the clone 0x80088. The frozen bit is not masked out, so the
    // clone of a frozen material is frozen too.
    clone.m_Flags = (source.m_Flags & ~(kShared | kProceduralFlagOwnLinkedData)) | kShared;
    clone.m_LoadingBehavior = source.m_LoadingBehavior;
    clone.m_Hash = source.m_Hash;
    // Skipped for a frozen source, so that a missing package or texture does not mark the clone
    // broken.
    if (!source.IsFrozen())
        clone.RefreshFromPackage();
    return clone;
}

void ProceduralMaterial::CloneTextures(bool rename)
{
    // Cleared before the early return, so the next RebuildTextures takes the ordinary path. While
    // playing in 'BakeAndDiscard' the clone simply goes on using the source's textures.
    m_Flags &= ~kProceduralFlagClonedTextures;
    if (IsWorldPlaying() && m_LoadingBehavior == kProceduralLoadingBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& pointer : m_Textures)
    {
        const ProceduralTexture* source = pointer;
        // The empty entry stays in the list, and RefreshFromPackage below marks the material
        // broken because of it.
        if (source == nullptr)
            continue;
        ProceduralTexture& clone = ProceduralTexture::CreateClone(*source, *this);
        if (rename)
            clone.SetName(Format("%s (Clone)", source->GetName()).c_str());
        pointer = &clone;
    }
    // The new textures hold no result of an earlier generation, so every input has to be applied,
    // not just the changed ones.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputApplyAlways;
    m_Flags |= kProceduralFlagRegenerateAll;
    RefreshFromPackage();
    if (IsDeferredBehavior(m_LoadingBehavior))
        m_Flags |= kProceduralFlagForceGenerated;
    // The clone's textures are its own now: a link made for the source is not the clone's.
    m_HasEngineHandle = false;
    m_Link.reset();
    ++m_PendingGeneration;
    QueueSubstance(false);
}

void ProceduralMaterial::ReleaseLink()
{
    // Drops this material's share only; a request that copied the pointer keeps the block alive
    // until it is done.
    m_Link.reset();
    m_HasEngineHandle = false;
    m_Flags = (m_Flags & ~kProceduralFlagHoldsLinkedData) | kProceduralFlagRegenerateAll;
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputApplyAlways;
}

void ProceduralMaterial::FreezeAndReleaseSourceData()
{
    if (IsFrozen())
        return;
    ReleaseLink();
    m_Flags |= kProceduralFlagFrozen;
    // An animated material would otherwise call RebuildTextures at its next update, and
    // QueueSubstance would raise for a frozen one.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->RemoveAnimated(GetInstanceID());
}

void ProceduralMaterial::ReloadAll(bool unload, bool upload)
{
    dynamic_array<Object*> materials(MemLabel::TempAlloc);
    Object::FindAllObjectsOfType(ProceduralMaterial::GetClassTypeStatic(), materials, true);
    if (materials.empty())
        return;
    // Requests already waiting are dealt with before the upload states are examined; the second
    // call at the end handles those queued by the loop.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ProcessQueued(nullptr);
    for (Object* object : materials)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        // Stays true when nothing is to be unloaded, so an upload-only call reaches the material.
        // A single texture in an upload state other than 3 or 4 holds back the upload for the
        // whole material.
        bool reupload = true;
        if (unload)
            for (PPtr<ProceduralTexture>& pointer : material.m_Textures)
                if (ProceduralTexture* texture = pointer)
                {
                    if (texture->GetUploadState() == 3 || texture->GetUploadState() == 4)
                    {
                        texture->SetHasGeneratedData(false);
                        texture->UnloadFromGfxDevice(false);
                    }
                    else
                        reupload = false;
                }
        material.m_Flags |= kProceduralFlagReloaded;
        // Broken and frozen materials are never generated again: their textures stay as they are.
        if (!reupload || !upload || (material.m_Flags & (kProceduralFlagBroken | kProceduralFlagFrozen)) != 0)
            continue;
        // Baked textures are uploaded from their own data, since RebuildTextures would do nothing
        // for them while playing.
        if (material.m_LoadingBehavior == kProceduralLoadingBakeAndDiscard)
        {
            for (PPtr<ProceduralTexture>& pointer : material.m_Textures)
                if (ProceduralTexture* texture = pointer)
                    texture->UploadToGfxDevice();
            continue;
        }
        for (SubstanceInput& input : material.m_Inputs)
            input.flags |= kSubstanceInputApplyAlways;
        material.m_Flags |= kProceduralFlagRegenerateAll;
        material.RebuildTextures();
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->ProcessQueued(nullptr);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    // A rate of 0 or less switches the animation off.
    if (m_AnimationUpdateRate < 1)
        return;
    // The rate is in milliseconds and the time in seconds: at a rate of 42, an update at 10.0 is
    // followed by the next one after 10.042.
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastAnimationTime = time;
        const float value[4] = {time, 0, 0, 0};
        SetInputValue("$time", value);
        RebuildTextures();
    }
}

SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    // Names are searched through completely before labels, so an input named "size" wins over an
    // earlier one merely labelled "size". The result points into m_Inputs and is valid only until
    // that vector changes size.
    for (SubstanceInput& input : m_Inputs)
        if (input.name == name)
            return &input;
    for (SubstanceInput& input : m_Inputs)
        if (input.label == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::SetInputValue(const char* name, const float given[4])
{
    if (RefusesInputs())
        return;
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || (m_Flags & kProceduralFlagBroken) != 0)
        return;
    // Works on a copy because sanitising writes to the array and the caller's values are const.
    float value[4] = {given[0], given[1], given[2], given[3]};
    SanitizeSubstanceInputValue(*input, value);
    bool changed = false;
    // Setting numbers on a texture input removes its texture, which is a change only if it had
    // one.
    if (input->type == kSubstanceInputTypeTexture)
        changed = input->value.texture.GetInstanceID() != 0;
    else
    {
        // Compares just the components in use, 12 bytes for a three-component kind, and after
        // sanitising. With a clamped maximum of 1, setting 5 and then 9 stores 1 both times, so
        // the second call changes nothing.
        const size_t bytes = static_cast<size_t>(SubstanceInputComponentCount(input->internalType)) * 4;
        changed = std::memcmp(input->value.scalar, value, bytes) != 0;
        std::memcpy(input->value.scalar, value, bytes);
    }
    if (input->type == kSubstanceInputTypeTexture)
        input->value.texture = PPtr<Texture2D>();
    if (changed)
        MarkInputChanged(*input);
    // Without the engine handle, the next QueueSubstance goes through packing again. This happens
    // even when the value stayed the same.
    if ((m_Flags & kProceduralFlagOwnLinkedData) != 0 && (input->name == "$outputsize" || input->name == "$randomseed"))
    {
        m_Flags &= ~kProceduralFlagOwnLinkedData;
        m_HasEngineHandle = false;
    }
}

void ProceduralMaterial::SetInputTexture(const char* name, Texture2D* texture)
{
    if (RefusesInputs())
        return;
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || (m_Flags & kProceduralFlagBroken) != 0 || input->type != kSubstanceInputTypeTexture)
        return;
    // Null stands for ID 0, which clears the input and counts as a change only if a texture was
    // set.
    const int32_t id = texture != nullptr ? texture->GetInstanceID() : 0;
    if (input->value.texture.GetInstanceID() == id)
        return;
    input->value.texture = PPtr<Texture2D>(texture);
    MarkInputChanged(*input);
}

bool ProceduralMaterial::RefusesInputs() const
{
    if (!IsWorldPlaying() || m_LoadingBehavior != kProceduralLoadingBakeAndDiscard)
        return false;
    WarningStringObject(Format("ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName()).c_str(),
                        GetInstanceID());
    return true;
}

void ProceduralMaterial::MarkInputChanged(SubstanceInput& input)
{
    // Records the change without queueing anything, so several inputs can be set before one
    // RebuildTextures.
    input.flags |= kSubstanceInputChanged;
    if (m_LoadingBehavior == kProceduralLoadingCache || m_LoadingBehavior == kProceduralLoadingDoNothingAndCache)
    {
        m_Flags |= kProceduralFlagCacheBypass | kProceduralFlagRegenerateAll;
        for (SubstanceInput& each : m_Inputs)
            each.flags |= kSubstanceInputApplyAlways;
    }
}

void ReadSubstanceImageInputs(const std::vector<SubstanceInput>& inputs, std::vector<SubstanceImageRecord>& images)
{
    images.clear();
    for (const SubstanceInput& input : inputs)
    {
        if (input.internalType != 5)
            continue;
        // Added before any of the checks, so the records match the image inputs by position. A
        // missing, unreadable or oversized texture leaves a record without pixels.
        SubstanceImageRecord& record = images.emplace_back();
        const Texture2D* texture = input.value.texture;
        if (texture == nullptr)
            continue;
        record.textureID = texture->GetInstanceID();
        const int32_t width = texture->GetDataWidth(), height = texture->GetDataHeight();
        if (!texture->GetIsReadable() || width < 1 || height < 1 || width > 4096 || height > 4096)
            continue;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        if (!texture->ExtractImage(ImageReference{kTexFormatRGBA32, width, height, width * 4, pixels.data()}, kBlitCopy, 0))
            continue;
        if (texture->GetLightmapFormat() == 3)
            for (size_t i = 0; i < pixels.size(); i += 4)
            {
                // X in alpha, Y in green: rebuilt as X, Y, Z with an opaque alpha.
                const float x = pixels[i + 3] * 2.0f / 255.0f - 1.0f, y = pixels[i + 1] * 2.0f / 255.0f - 1.0f;
                // Compressed or filtered texels can leave the unit circle: with X and Y both 1 the
                // sum is -1, and the square root would not be a number without the lower limit of
                // 0.
                const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
                // Red has to take X out of alpha before alpha is overwritten with 255.
                pixels[i] = pixels[i + 3];
                pixels[i + 2] = static_cast<uint8_t>(std::min(255.0f, 255.0f * z));
                pixels[i + 3] = 255;
            }
        // Textures keep their bottom row first; the kit reads the top row first.
        record.width = static_cast<uint32_t>(width);
        record.height = static_cast<uint32_t>(height);
        record.rgba.resize(pixels.size());
        const size_t row = static_cast<size_t>(width) * 4;
        // With a height of 4, row 0 is copied to row 3 and row 3 to row 0. The rows have no
        // padding, as the blit was given a pitch of width * 4.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&record.rgba[static_cast<size_t>(height - 1 - y) * row], &pixels[static_cast<size_t>(y) * row], row);
    }
}

void ProceduralMaterial::ApplyRequest(const SubstanceRequest& request)
{
    m_HasEngineHandle = request.linked;
    m_Link = request.link;
    constexpr uint32_t kFromRequest = kProceduralFlagBroken | kProceduralFlagHoldsLinkedData | kProceduralFlagCacheWritten;
    // Only these three bits come from the request; the others may have changed since it was
    // queued. A material frozen meanwhile (0x40000) that receives 0x8000 ends up with 0x48000.
    m_Flags = (m_Flags & ~kFromRequest) | (request.flags & kFromRequest);
    // The linking results, keeping the values the material has now.
    for (size_t i = 0; i < m_Inputs.size() && i < request.inputs.size(); ++i)
    {
        // Inputs are matched by position, and the loop stops at the shorter list in case their
        // number changed since the snapshot.
        m_Inputs[i].internalIndex = request.inputs[i].internalIndex;
        m_Inputs[i].linkedIdentifier = request.inputs[i].linkedIdentifier;
    }
    for (const SubstanceOutputRecord& record : request.outputs)
        if (ProceduralTexture* texture = dynamic_pptr_cast_texture(record.textureID))
        {
            SubstanceOutputDescription& output = texture->GetOutput();
            // Replaces the linked half and keeps the package half: 0x0000000500000009 with a
            // linked UID of 0x2A becomes 0x000000050000002A.
            output.substanceTextureUID = (output.substanceTextureUID & 0xFFFFFFFF00000000ull) | record.linkedUid;
        }
}

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    // The material's transfer is instantiated in its own unit, behind its transfer entries.
    Material::VirtualTransfer(transfer);
    // Only the checked reader is asked whether a field was found, so the fallbacks for older data
    // are compiled for it alone.
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedBinaryReader>;
    const bool reading = transfer.IsReading() && !transfer.IsRemapPPtrTransfer();
    bool sizeRead = false;
    if constexpr (kChecked)
    {
        if (transfer.IsStoredVersionAtMost(2))
        {
            int32_t maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            // The single stored size serves for both sides. If it is absent, width and height keep
            // their values and are still not looked up under their newer names.
            if (transfer.DidReadLastField())
                m_Width = m_Height = maximumSize;
            sizeRead = true;
        }
    }
    if (!sizeRead)
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    // DidReadLastField refers to the transfer just before it, so nothing may come between the two.
    if constexpr (kChecked)
        if (!transfer.DidReadLastField())
            m_GenerateMipmaps = true;
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");

    const uint32_t heldFlags = m_Flags;
    transfer.Transfer(m_Flags, "m_Flags");
    if (transfer.IsWriting())
        m_Flags = heldFlags & ~kProceduralFlagCacheBypass;
    int32_t fallbackBehavior = m_LoadingBehavior;
    if (reading)
    {
        // Taken from bit 0x1 before that bit is cleared. Older data with flags 0x5 and no
        // m_LoadingBehavior ends up with the generating behaviour and flags 0x4.
        fallbackBehavior = (m_Flags & kProceduralFlagLegacyGenerate) != 0 ? kProceduralLoadingGenerate
                                                                          : kProceduralLoadingDoNothing;
        m_Flags &= ~(kProceduralFlagLegacyGenerate | kProceduralFlagCacheBypass);
    }
    else if (!transfer.IsWriting())
        m_Flags &= ~kProceduralFlagCacheBypass;  // the type-tree builder

    int32_t behavior = m_LoadingBehavior;
    transfer.Transfer(behavior, "m_LoadingBehavior");
    if constexpr (kChecked)
        if (!transfer.DidReadLastField())
            behavior = fallbackBehavior;
    m_LoadingBehavior = behavior;

    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    // Relies on the base transfer at the top having run first, so that a read already has the
    // object's name.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

#include "Runtime/Procedural/ProceduralMaterial.h"

#include <type_traits>

#include "Runtime/Core/Allocator/MemoryManager.h"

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
    switch (internalType)
    {
        case 0: case 4: return 1;
        case 1: case 8: return 2;
        case 2: case 9: return 3;
        case 3: case 10: return 4;
        default: return 0;
    }
}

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
    if (transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
    {
        alteredTexturesUID.clear();
        alteredTexturesUID.insert(altered.begin(), altered.end());
    }
    transfer.Transfer(enumValues, "enumValues");
    if (transfer.IsReading() && !transfer.IsRemapPPtrTransfer())
        flags = (flags & ~(kSubstanceInputStoredChanged | kSubstanceInputApplyAlways)) | kSubstanceInputApplyAlways;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() = default;

void ProceduralMaterial::QueueSubstance(bool immediate)
{
    SubstanceSystem& system = CreateSubstanceSystem();
    auto* request = VEXRA_NEW(SubstanceRequest, MemLabel::Substance)();
    request->materialInstanceID = GetInstanceID();
    request->flags = m_Flags;
    request->loadingBehavior = m_LoadingBehavior;
    SubstanceCommand command;
    command.type = immediate ? kSubstanceCommandSetIdleBudget : kSubstanceCommandGenerate;
    command.pointer = request;
    if (!immediate)
        ++m_PendingGeneration;
    system.QueuePending(command);
}

template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    // The material's transfer is instantiated in its own unit, behind its transfer entries.
    Material::VirtualTransfer(transfer);
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedBinaryReader>;
    const bool reading = transfer.IsReading() && !transfer.IsRemapPPtrTransfer();
    bool sizeRead = false;
    if constexpr (kChecked)
    {
        if (transfer.IsStoredVersionAtMost(2))
        {
            int32_t maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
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
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

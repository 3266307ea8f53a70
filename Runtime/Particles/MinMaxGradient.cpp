#include "Runtime/Particles/MinMaxGradient.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferKinds.h"

void MinMaxGradient::Initialize(uint16_t mode)
{
    minColor = maxColor = ColorRGBAf(1, 1, 1, 1);
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::SetMode(uint16_t mode)
{
    minMaxState = mode;
    if (UsesMax())
        GetOrCreateMaxGradient();
    if (UsesMin())
        GetOrCreateMinGradient();
}

Gradient& MinMaxGradient::GetOrCreateMaxGradient()
{
    if (m_MaxGradient == nullptr)
        m_MaxGradient = VEXRA_NEW(Gradient, MemLabel::Particles)();
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::GetOrCreateMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = VEXRA_NEW(Gradient, MemLabel::Particles)();
    return *m_MinGradient;
}

void MinMaxGradient::ReleaseGradients()
{
    if (m_MinGradient != nullptr)
        VEXRA_DELETE(m_MinGradient, MemLabel::Particles);
    m_MinGradient = nullptr;
    if (m_MaxGradient != nullptr)
        VEXRA_DELETE(m_MaxGradient, MemLabel::Particles);
    m_MaxGradient = nullptr;
}

void MinMaxGradient::BuildOptimizedGradients(OptimizedGradient& first, OptimizedGradient& second) const
{
    if (UsesMax())
        BuildOptimizedGradient(*m_MaxGradient, first);
    if (UsesMin())
        BuildOptimizedGradient(*m_MinGradient, second);
}

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if (transfer.IsReading() && minMaxState > 4)
        minMaxState = 0;
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        ColorRGBA32 minBytes(255, 255, 255, 255), maxBytes(255, 255, 255, 255);
        transfer.Transfer(minBytes, "minColor");
        transfer.Transfer(maxBytes, "maxColor");
        minColor = minBytes.ToColorRGBAf();
        maxColor = maxBytes.ToColorRGBAf();
    }
    else
    {
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
    }
    if (UsesMax())
        transfer.Transfer(GetOrCreateMaxGradient(), "maxGradient");
    else
    {
        Gradient unused;
        transfer.Transfer(unused, "maxGradient");
    }
    if (UsesMin())
        transfer.Transfer(GetOrCreateMinGradient(), "minGradient");
    else
    {
        Gradient unused;
        transfer.Transfer(unused, "minGradient");
    }
}

template void MinMaxGradient::Transfer(StreamedBinaryWrite&);
template void MinMaxGradient::Transfer(StreamedBinaryRead&);
template void MinMaxGradient::Transfer(RemapPPtrTransfer&);
template void MinMaxGradient::Transfer(TypeTreeBuilder&);
template void MinMaxGradient::Transfer(CheckedBinaryReader&);

#pragma once
// CompressedAnimationCurve: a rotation curve as a compressed clip stores it. Key times are
// hundredths of a second after the earliest of 0 and the first key (truncated, delta-encoded,
// PackedIntVector), rotations 32-bit packed quaternions (PackedQuatVector), slopes 6-bit values
// over their common range (PackedFloatVector: the in-slopes, then the out-slopes unless every
// key's two slopes are equal).
//
// Stored form ("CompressedAnimationCurve"): "m_Path", "m_Times", "m_Values", "m_Slopes"
// ("PackedBitVector" each), "m_PreInfinity", "m_PostInfinity".
#include "Runtime/Animation/Legacy/AnimationCurveRecords.h"
#include "Runtime/Meshes/PackedBitVector.h"

class CompressedAnimationCurve
{
public:
    void CompressQuatCurve(const QuaternionCurve& curve);
    // Rebuilds the curve (keys, infinity modes, path; caches reset). A record whose arrays do not
    // hold what its key count promises gives a curve without keys and false.
    bool DecompressQuatCurve(QuaternionCurve& curve) const;

    const core::string& GetPath() const { return m_Path; }
    const PackedIntVector& GetTimes() const { return m_Times; }
    const PackedQuatVector& GetValues() const { return m_Values; }
    const PackedFloatVector& GetSlopes() const { return m_Slopes; }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

private:
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 2;
    int32_t m_PostInfinity = 2;
    core::string m_Path{MemLabel::Animation};
};

#pragma once
// CompressedAnimationCurve: a rotation curve as a compressed clip stores it. Key times are
// hundredths of a second after the earliest of 0 and the first key (truncated, delta-encoded,
// PackedIntVector), rotations 32-bit packed quaternions (PackedQuatVector), slopes 6-bit values
// over their common range (PackedFloatVector: the in-slopes, then the out-slopes unless every
// key's two slopes are equal).
//
// Stored form ("CompressedAnimationCurve"): "m_Path", "m_Times", "m_Values", "m_Slopes"
// ("PackedBitVector" each), "m_PreInfinity", "m_PostInfinity".
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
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

// Checks a stored list of compressed curves (its count, then each record as Transfer above lays it
// out) in memory, without allocating, so that a reader can keep the list as its stored bytes and
// expand it later. The bytes may arrive in pieces: Continue walks the records that lie wholly in
// data[0, size) and asks for more when one does not.
//
//     StoredCompressedCurveWalk walk(start, swapped);  // start: the list's offset in data, which
//     switch (walk.Continue(data, size)) ...           // is its stream position modulo 4
//
// kSound: every record reads within its bytes and decompresses without a fault (GetEnd() is the
// offset after the list); kDamaged: a negative count or length, or a record whose arrays do not
// hold what its counts promise (the reader then takes the checked path that reports it).
class StoredCompressedCurveWalk
{
public:
    enum class Step
    {
        kSound,
        kMoreBytes,
        kDamaged,
    };
    StoredCompressedCurveWalk(size_t start, bool swapped) : m_Offset(start), m_Swapped(swapped) {}
    Step Continue(const uint8_t* data, size_t size);
    size_t GetEnd() const { return m_Offset; }

private:
    template <bool kSwapped>
    Step Walk(const uint8_t* data, size_t size);

    size_t m_Offset;
    int64_t m_Left = -1;  // records still to walk; -1 before the count
    bool m_Swapped;
};

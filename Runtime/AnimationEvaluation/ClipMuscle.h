#pragma once
// A clip's muscle clip: the ClipMuscleConstant that the animator's clip evaluation reads, with
// the clip's sample data (Clip: streamed, dense and constant curves) and the description record
// of a value array (ValueArrayConstant). All of it lives in the owning clip's chained allocator
// as one blob (BlobMemory.h, OffsetPtr.h); the runtime reads, writes and checks it, never builds
// one (tests and tools do).
//
// Clip curves count in one combined order: the streamed curves, then the dense curves, then the
// constant curves. m_IndexArray maps each of the 161 animated values of a muscle clip (motion
// and root transforms, the four goals, 55 muscles, both hands' fingers, the translation degrees
// of freedom) to a clip curve, or -1; m_ValueArrayDelta and m_ValueArrayReferencePose hold one
// entry per clip curve when not empty.
//
// Streamed data ("data", 32-bit words): frames of {time, key count n, n keys of {curve index,
// c0, c1, c2, c3}}, 8 + 20 n bytes each, in ascending time; a key starts its curve's segment at
// the frame's time: value = ((c0 x + c1) x + c2) x + c3, x = t - frame time.
//
// Stored data comes from bundles: CheckClipMuscleConstant says whether every count, index and
// frame is consistent before anything samples it, and the samplers never read past the data.
#include <cstdint>

#include "Runtime/AnimationEvaluation/AnimationMath.h"
#include "Runtime/AnimationEvaluation/HumanPose.h"
#include "Runtime/AnimationEvaluation/OffsetPtr.h"

class CheckedBinaryReader;
class RemapPPtrTransfer;
class StreamedBinaryRead;
class StreamedBinaryWrite;
class TypeTreeBuilder;

namespace orvane::memory
{
class Allocator;
class ChainedAllocator;
}

namespace orvane::animation
{
constexpr int kMuscleClipValueCount = 161;

// Value type codes of a ValueConstant.
enum ValueType : uint32_t
{
    kFloatType = 1,
    kInt32Type = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kLastType = 10,  // no value (the default of a new entry)
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_Type = kLastType;
    uint32_t m_Index = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The index of the first value whose m_ID is id, in stored order; -1 for null, empty or none.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Streamed curveCount + dense m_CurveCount + constant count (64-bit: stored counts may be huge).
uint64_t GetClipCurveCount(const Clip& clip);

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

struct alignas(16) ClipMuscleConstant
{
    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_StopX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::float3 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kMuscleClipValueCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant()
    {
        for (int32_t& index : m_IndexArray)
            index = -1;
    }

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A default constant with a zero Clip (and its empty binding record) from the allocator; null
// when the allocator fails.
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& allocator);

// "m_MuscleClipSize" and "m_MuscleClip" in each kind, with the transfer's current allocator set
// to the clip's: a read reserves the stored size for a new constant (when it is plausible for the
// bytes of the object: sizeRefused tells when not) and reads into the existing constant
// otherwise; the write creates a default constant when there is none.
void TransferMuscleClip(StreamedBinaryRead& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferMuscleClip(CheckedBinaryReader& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferMuscleClip(StreamedBinaryWrite& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferMuscleClip(TypeTreeBuilder& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused);
void TransferMuscleClip(RemapPPtrTransfer& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused);

// Null when the constant is consistent: every blob array's storage present, the dense samples
// m_FrameCount × m_CurveCount, the delta and reference arrays empty or one per clip curve, every
// index entry -1 or a clip curve, every streamed frame and key inside the data with its curve
// index below curveCount. Otherwise the reason, for the owner's error.
const char* CheckClipMuscleConstant(const ClipMuscleConstant& constant);

// Samples every clip curve at time t into out (GetClipCurveCount floats, combined order) by the
// stored data's rules: the streamed segments started at or before t (a stream without a frame
// later than t ends at its data), the dense frames interpolated and clamped, the constants. Only
// for a constant that passed CheckClipMuscleConstant.
void SampleClip(const Clip& clip, float t, float* out);
}  // namespace orvane::animation

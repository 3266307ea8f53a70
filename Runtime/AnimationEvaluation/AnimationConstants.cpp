/*
 * Implements the transform arithmetic, serialization, creation and validation of muscle clip
 * constants. The Transfer templates describe each record once, and the macro below instantiates
 * them for the stream readers, the writer and the type tree builder. TransferMuscleClip moves a
 * whole constant as one blob, with CreateClipMuscleConstant supplying an empty one.
 * CheckClipMuscleConstant is a separate step that tests whether the counts, indices and streamed
 * frames of a constant agree with each other; the transfer code here does not call it.
 */
#include <cmath>
#include <cstring>

#include "Runtime/AnimationEvaluation/BlobRootTransfer.h"
#include "Runtime/AnimationEvaluation/BlobTransfer.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"

namespace orvane
{
using blob::TransferBlobArray;
using blob::TransferOffsetPtr;
using blob::TransferStaticArray;

namespace math
{
namespace
{
// The quaternion product, which is not commutative: used as a rotation, the result applies b first
// and then a.
float4 Multiply(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Equals the inverse only for a quaternion of length 1.
float4 Conjugate(const float4& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// Computes q · v · conjugate(q) with v as a quaternion whose w is 0. It expects a unit q: one of
// length 2 would also scale the vector by 4.
float3 Rotate(const float4& q, const float3& v)
{
    const float4 p = Multiply(Multiply(q, float4{v.x, v.y, v.z, 0.0f}), Conjugate(q));
    return {p.x, p.y, p.z, 0.0f};
}

float3 Mul(const float3& a, const float3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, 0.0f};
}
}  // namespace

xform Compose(const xform& a, const xform& b)
{
    xform r;
    // The child's translation is scaled before it is rotated. With a.t.x = 1, a scale of 2, no
    // rotation and b.t.x = 3, the result is 1 + 2 · 3 = 7.
    const float3 moved = Rotate(a.q, Mul(a.s, b.t));
    r.t = {a.t.x + moved.x, a.t.y + moved.y, a.t.z + moved.z, 0.0f};
    r.q = Multiply(a.q, b.q);
    // Scales multiply axis by axis without regard to rotation, so a non-uniform parent scale over
    // a rotated child is not represented exactly.
    r.s = Mul(a.s, b.s);
    return r;
}

xform InverseCompose(const xform& a, const xform& b)
{
    // Keeps a collapsed axis from producing an infinite or huge factor; the difference along that
    // axis passes through unscaled.
    auto reciprocal = [](float s) { return std::fabs(s) < 1e-9f ? 1.0f : 1.0f / s; };
    const float3 r{reciprocal(a.s.x), reciprocal(a.s.y), reciprocal(a.s.z), 0.0f};
    xform out;
    // Undoes Compose in reverse order: translation, then rotation, then scale. For the values in
    // the example there, (7 - 1) / 2 gives back 3.
    out.t = Mul(Rotate(Conjugate(a.q), float3{b.t.x - a.t.x, b.t.y - a.t.y, b.t.z - a.t.z, 0.0f}), r);
    out.q = Multiply(Conjugate(a.q), b.q);
    out.s = Mul(b.s, r);
    return out;
}
}  // namespace math

namespace human
{
// The same body serves reading, writing and describing the type, here and in the Transfer
// functions below. The order of the calls is the stored order, so moving, adding or removing one
// changes the data format.
template <class TransferFunction>
void HumanGoal::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_WeightT, "m_WeightT");
    transfer.Transfer(m_WeightR, "m_WeightR");
    transfer.Transfer(m_HintT, "m_HintT", kTransferAsCompactValue);
    transfer.Transfer(m_HintWeightT, "m_HintWeightT");
}

template <class TransferFunction>
void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

template <class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition", kTransferAsCompactValue);
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight", kTransferAsCompactValue);
    TransferStaticArray(transfer, m_GoalArray, "m_GoalArray");
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");
    TransferStaticArray(transfer, m_TDoFArray, "m_TDoFArray");
}

void ResetHumanPose(HumanPose& pose)
{
    pose = HumanPose{};
}
}  // namespace human

namespace animation
{
template <class TransferFunction>
void ValueConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Index, "m_Index");
}

// The pointer and its count travel together: m_Count is the length of m_ValueArray and has no
// field entry of its own here.
template <class TransferFunction>
void ValueArrayConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, m_ValueArray, m_Count, "m_ValueArray");
}

// The size counts 32-bit words, not bytes or keys; CheckClipMuscleConstant walks them as uint32_t.
template <class TransferFunction>
void StreamedClip::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, data, dataSize, "data");
    transfer.Transfer(curveCount, "curveCount");
}

// The samples form a block of frames times curves, so m_SampleArraySize has to equal m_FrameCount
// times m_CurveCount.
template <class TransferFunction>
void DenseClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    TransferBlobArray(transfer, m_SampleArray, m_SampleArraySize, "m_SampleArray");
}

// Holds one value for each curve, which is why GetClipCurveCount adds dataSize directly.
template <class TransferFunction>
void ConstantClip::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, data, dataSize, "data");
}

template <class TransferFunction>
void Clip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    TransferOffsetPtr(transfer, m_Binding, "m_Binding");
}

template <class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    // Conversion of older data is compiled in only for CheckedBinaryReader, which can report the
    // stored version. The other transfers handle the current layout alone.
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedBinaryReader>;
    transfer.SetVersion(3);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(m_StartX, "m_StartX");
    transfer.Transfer(m_StopX, "m_StopX");
    transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(m_AverageSpeed, "m_AverageSpeed", kTransferAsCompactValue);
    TransferOffsetPtr(transfer, m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    // Maps each of the animated values to a curve of the clip, or to -1 for none. The version step
    // at the end rewrites it, so it must have been read by then.
    TransferStaticArray(transfer, m_IndexArray, "m_IndexArray");
    TransferBlobArray(transfer, m_ValueArrayDelta, m_ValueArrayDeltaCount, "m_ValueArrayDelta");
    TransferBlobArray(transfer, m_ValueArrayReferencePose, m_ValueArrayReferencePoseCount, "m_ValueArrayReferencePose");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    // Version 1 had no loop-time flag: the loop blend meant both.
    if constexpr (kChecked)
        if (transfer.IsStoredVersionAtMost(1))
            m_LoopTime = m_LoopBlend;
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_StartAtOrigin, "m_StartAtOrigin");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    // Pads after the run of flags, so that whatever follows starts at an aligned position.
    transfer.Align();
    // Version 3 inserted the three UpperChest muscles at entries 48 to 50.
    if constexpr (kChecked)
    {
        // Version 1 data meets this condition too, so it gets both the loop-time step above and
        // this shift.
        if (transfer.IsStoredVersionAtMost(2))
        {
            // Runs from the top down so that each source is read before it is overwritten: entry
            // 160 takes 157, and finally 51 takes 48. Going upwards would spread the old entries
            // 48 to 50 over the rest of the array.
            for (int i = kMuscleClipValueCount - 1; i >= 51; --i)
                m_IndexArray[i] = m_IndexArray[i - 3];
            // Has to follow the loop, which still needs the old values of these entries for 51 to
            // 53. With -1 the new muscles have no curve in old clips.
            m_IndexArray[48] = m_IndexArray[49] = m_IndexArray[50] = -1;
        }
    }
}


}  // namespace animation
}  // namespace orvane

// The template bodies exist only in this source, so each transfer kind that is used elsewhere has
// to be instantiated here. A new kind needs a line below, and a new record type needs an entry in
// the macro. The names are fully qualified because the macro is used outside the namespaces.
#define VEXRA_INSTANTIATE_BLOB_TRANSFERS(Kind)                    \
    template void orvane::human::HumanGoal::Transfer(Kind&);              \
    template void orvane::human::HandPose::Transfer(Kind&);               \
    template void orvane::human::HumanPose::Transfer(Kind&);              \
    template void orvane::animation::ValueConstant::Transfer(Kind&);                 \
    template void orvane::animation::ValueArrayConstant::Transfer(Kind&);            \
    template void orvane::animation::StreamedClip::Transfer(Kind&);                  \
    template void orvane::animation::DenseClip::Transfer(Kind&);                     \
    template void orvane::animation::ConstantClip::Transfer(Kind&);                  \
    template void orvane::animation::Clip::Transfer(Kind&);                          \
    template void orvane::animation::ClipMuscleConstant::Transfer(Kind&);
VEXRA_INSTANTIATE_BLOB_TRANSFERS(StreamedBinaryRead)
VEXRA_INSTANTIATE_BLOB_TRANSFERS(StreamedBinaryWrite)
VEXRA_INSTANTIATE_BLOB_TRANSFERS(CheckedBinaryReader)
VEXRA_INSTANTIATE_BLOB_TRANSFERS(TypeTreeBuilder)
#undef VEXRA_INSTANTIATE_BLOB_TRANSFERS

namespace orvane
{
namespace animation
{
// A linear search that returns the first match, so a repeated ID resolves to its lowest position.
// A missing constant or missing storage gives -1, the same as an unknown ID.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr || constant->m_ValueArray.IsNull())
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

// The first operand is widened so that the whole sum is done in 64 bits and cannot wrap. A clip
// with 10 streamed, 5 dense and 3 constant curves has 18.
uint64_t GetClipCurveCount(const Clip& clip)
{
    return static_cast<uint64_t>(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount +
           clip.m_ConstantClip.dataSize;
}

// Builds the constant with its clip and binding already linked. Null is returned only if the
// constant itself cannot be allocated; if a later allocation fails, the caller gets a constant
// without that part.
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& allocator)
{
    ClipMuscleConstant* constant = blob::NewBlobElements<ClipMuscleConstant>(&allocator, 1);
    if (constant == nullptr)
        return nullptr;
    Clip* clip = blob::NewBlobElements<Clip>(&allocator, 1);
    if (clip != nullptr)
    {
        constant->m_Clip.Set(clip);
        // The result is stored unchecked, so the binding may be null. CheckClipMuscleConstant
        // accepts that.
        clip->m_Binding.Set(blob::NewBlobElements<ValueArrayConstant>(&allocator, 1));
    }
    return constant;
}

namespace
{
// The constant is a reference to a pointer because the blob transfer may have to put a newly
// created one in its place. The overloads below expose this template for each transfer kind
// without showing it to callers.
template <class TransferFunction>
void TransferMuscleClipImpl(TransferFunction& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                            memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    blob::TransferBlobRoot(transfer, constant, size, allocator, sizeRefused, "m_MuscleClipSize", "m_MuscleClip",
                           &CreateClipMuscleConstant);
}
}  // namespace

void TransferMuscleClip(StreamedBinaryRead& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferMuscleClipImpl(transfer, constant, size, allocator, sizeRefused);
}
void TransferMuscleClip(CheckedBinaryReader& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferMuscleClipImpl(transfer, constant, size, allocator, sizeRefused);
}
void TransferMuscleClip(StreamedBinaryWrite& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferMuscleClipImpl(transfer, constant, size, allocator, sizeRefused);
}
void TransferMuscleClip(TypeTreeBuilder& transfer, ClipMuscleConstant*& constant, uint32_t& size,
                        memory::ChainedAllocator& allocator, bool& sizeRefused)
{
    TransferMuscleClipImpl(transfer, constant, size, allocator, sizeRefused);
}
// Leaves the constant and its size alone and only clears the flag, so the caller does not read an
// old value from it.
void TransferMuscleClip(RemapPPtrTransfer&, ClipMuscleConstant*&, uint32_t&, memory::ChainedAllocator&,
                        bool& sizeRefused)
{
    // The constant holds no object references.
    sizeRefused = false;
}

// Returns null if the checks pass, otherwise a literal phrase about the clip that fits into a
// longer message and must not be freed. The first failure ends the check.
const char* CheckClipMuscleConstant(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return "it has no sample data";
    const StreamedClip& streamed = clip->m_StreamedClip;
    const DenseClip& dense = clip->m_DenseClip;
    const ConstantClip& constants = clip->m_ConstantClip;
    // A null array is fine as long as its count is zero. This comes first because the frame walk
    // below reads through the streamed pointer.
    if ((streamed.dataSize != 0 && streamed.data.IsNull()) || (dense.m_SampleArraySize != 0 && dense.m_SampleArray.IsNull()) ||
        (constants.dataSize != 0 && constants.data.IsNull()) ||
        (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDelta.IsNull()) ||
        (constant.m_ValueArrayReferencePoseCount != 0 && constant.m_ValueArrayReferencePose.IsNull()))
        return "an array of it has no storage";
    const ValueArrayConstant* binding = clip->m_Binding.Get();
    if (binding != nullptr && binding->m_Count != 0 && binding->m_ValueArray.IsNull())
        return "an array of it has no storage";
    // The sign is tested before the cast, which would turn a negative count into a huge one. For
    // example, 30 frames of 4 curves need exactly 120 samples.
    if (dense.m_FrameCount < 0 ||
        static_cast<uint64_t>(dense.m_FrameCount) * dense.m_CurveCount != dense.m_SampleArraySize)
        return "its dense frame count does not match its samples";
    const uint64_t curves = GetClipCurveCount(*clip);
    // Both arrays are optional: a count of zero is accepted, and any other count must cover each
    // curve of the clip once.
    if ((constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDeltaCount != curves) ||
        (constant.m_ValueArrayReferencePoseCount != 0 && constant.m_ValueArrayReferencePoseCount != curves))
        return "its start, stop or reference values do not match its curves";
    // The value -1 marks an entry without a curve. With 18 curves the accepted range is -1 to 17.
    for (int32_t index : constant.m_IndexArray)
        if (index < -1 || (index >= 0 && static_cast<uint64_t>(index) >= curves))
            return "its index array points past its curves";
    const uint32_t* words = streamed.data.Get();
    uint64_t position = 0;
    // A frame is two words, the second being its key count, followed by five words per key, the
    // first of which is the curve index. With no streamed data the loop does not run, so a null
    // pointer is not read.
    while (position < streamed.dataSize)
    {
        if (streamed.dataSize - position < 2)
            return "a streamed frame ends past its data";
        const int32_t keys = static_cast<int32_t>(words[position + 1]);
        // The previous check guarantees at least two words, so the subtraction cannot wrap. At
        // position 0 of 12 words, 2 keys need 10 of the remaining 10 and pass, while 3 keys need
        // 15 and fail.
        if (keys < 0 || static_cast<uint64_t>(keys) * 5 > streamed.dataSize - position - 2)
            return "a streamed frame's key count runs past its data";
        for (int32_t k = 0; k < keys; ++k)
        {
            // The limit is the streamed curve count and not the clip's total, because streamed
            // keys number only their own curves.
            const int32_t curve = static_cast<int32_t>(words[position + 2 + 5 * static_cast<uint64_t>(k)]);
            if (curve < 0 || static_cast<uint32_t>(curve) >= streamed.curveCount)
                return "a streamed key names a curve it does not have";
        }
        // Moves by at least two words even for a frame without keys, so the loop ends. In the
        // example above it lands on 2 + 10 = 12, exactly the end.
        position += 2 + 5 * static_cast<uint64_t>(keys);
    }
    return nullptr;
}

}  // namespace animation
}  // namespace orvane

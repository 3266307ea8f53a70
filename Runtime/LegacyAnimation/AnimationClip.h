#pragma once
// AnimationClip (class 74, on Motion): an animation. It holds the legacy curve sets keyed by
// transform path (rotation, Euler, position, scale, float and object-reference curves), its
// events, its sample rate, wrap mode and bounds, and for the animator a muscle clip (blob memory
// in the clip's own chained allocator, Runtime/AnimationEvaluation) with the binding constant
// that says what each of its curves animates.
//
// Stored form ("AnimationClip", version 6): "m_Name", "m_Legacy", "m_Compressed",
// "m_UseHighQualityCurve", align, "m_RotationCurves", "m_CompressedRotationCurves",
// "m_EulerCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_PPtrCurves",
// "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize", "m_MuscleClip",
// "m_ClipBindingConstant", "m_Events". A compressed clip stores its rotation curves only as
// "m_CompressedRotationCurves" (written compressed, expanded on reading); an uncompressed one
// stores that list empty and ignores it on reading. Older data: "m_UseCompression" reads as
// "m_Compressed"; version 4 and older rename the animator's "MotionT.x" … "MotionQ.w" curves
// to "RootT.x" … "RootQ.w" (non-humanoid clips only); version 5 and older take "m_Legacy" from
// "m_AnimationType" (1 or absent: legacy).
//
// Clips come from bundles: a muscle clip whose stored size, counts, indexes or streamed frames do
// not fit its data is refused with one error naming the clip, and the clip loads without it (its
// legacy curves kept). A damaged compressed rotation curve loads without keys, with one error.
//
// A compressed clip read in the running layout keeps "m_CompressedRotationCurves" as its stored
// bytes, checked at load by a walk that allocates nothing (a list that fails it is read and
// reported as before), and expands them into rotation curves on first use: GetRotationCurves,
// GetRange, CompressRotationCurves, a write or a later read. The expansion takes a mutex shared
// by every clip, so readers on two threads may ask for the curves at once.
//
// Users (controllers) hear "OnDidModifyMotion" on load and rename, "OnDidDeleteMotion" at clean-up.
// Legacy animation states follow the clip through the clip-change hook its module sets.
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/LegacyAnimation/AnimationClipBindingConstant.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/LegacyAnimation/CompressedAnimationCurve.h"
#include "Runtime/LegacyAnimation/Motion.h"
#include "Runtime/Core/Math/AABB.h"

#include <atomic>

namespace orvane::animation
{
struct ClipMuscleConstant;
}
class StreamedBinaryRead;

class AnimationClip : public Motion
{
    VEXRA_DECLARE_OBJECT_CLASS(AnimationClip, Motion)
public:
    // The intrusive link of a legacy state playing this clip.
    struct StateLink
    {
        StateLink* previous = nullptr;
        StateLink* next = nullptr;
    };
    // Set by the legacy animation module at its start-up (null: no module): called with the clip
    // after each load and with null at the clip's clean-up, with the clip's state list.
    using ClipChangedHook = void (*)(AnimationClip* clip, StateLink& states);
    static void SetClipChangedHook(ClipChangedHook hook);

    using QuaternionCurves = dynamic_array<QuaternionCurve>;
    using Vector3Curves = dynamic_array<Vector3Curve>;
    using FloatCurves = dynamic_array<FloatCurve>;
    using PPtrCurves = dynamic_array<PPtrCurve>;
    using Events = dynamic_array<AnimationEvent>;

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;

    // Registers the stored field renames of the class.
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void SetName(const char* name) override;
    bool HasPersistentData() const override { return true; }

    float GetAverageDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetApparentSpeed() override;
    bool IsHumanMotion() override;
    bool IsLooping() override;
    bool IsLegacy() override { return m_Legacy; }
    // This clip's instance id, as one entry.
    dynamic_array<int32_t> GetAnimationClips() const;

    // (start, end): cached; the muscle clip's range for a non-legacy clip, widened by every curve
    // with keys (object-reference curves by one sample past their last key) and every finite event
    // time; [0, 1] when nothing gives a range.
    void GetRange(float& start, float& end);
    void InvalidateRange();

    bool HasMuscleClip() const { return m_MuscleClip != nullptr && m_MuscleClipSize != 0; }
    const orvane::animation::ClipMuscleConstant* GetMuscleClip() const { return HasMuscleClip() ? m_MuscleClip : nullptr; }
    // The constant, whatever its stored size (for writers and tests).
    orvane::animation::ClipMuscleConstant* GetMuscleClipConstant() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // A constant carved from GetBlobAllocator(), with its blob's byte size.
    void SetMuscleClip(orvane::animation::ClipMuscleConstant* constant, uint32_t size);
    // Releases the constant and its blob memory and empties the binding constant.
    void ClearMuscleClip();
    orvane::memory::ChainedAllocator& GetBlobAllocator() { return m_BlobAllocator; }
    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }

    // The clip's rotation curves as compressed records (logging the negative-time message once)
    // and back.
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out);
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& in);

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; InvalidateRange(); }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool value) { m_UseHighQualityCurve = value; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    QuaternionCurves& GetRotationCurves()
    {
        ExpandStoredRotationCurves();
        return m_RotationCurves;
    }
    Vector3Curves& GetEulerCurves() { return m_EulerCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    StateLink& GetStateList() { return m_States; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    template <class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    // Keeps the stored compressed rotation curves at the reader's position as bytes when the walk
    // finds them sound (the reader then stands after them); false leaves the reader where it was.
    bool KeepStoredRotationCurves(StreamedBinaryRead& reader);
    // Expands and drops the kept bytes, if any.
    void ExpandStoredRotationCurves()
    {
        if (m_StoredRotationCurvesPending.load(std::memory_order_acquire))
            ExpandStoredRotationCurvesNow();
    }
    void ExpandStoredRotationCurvesNow();
    // After a read: refuses a damaged muscle clip (one error naming the clip).
    void CheckMuscleClipAfterRead(bool sizeRefused, bool streamFailed);

    orvane::memory::ChainedAllocator m_BlobAllocator;
    StateLink m_States;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves{MemLabel::Animation};
    // The kept stored form: the list starts at m_StoredRotationCurvesStart (its stream position
    // modulo 4, for the alignment), in the byte order m_StoredRotationCurvesSwapped says.
    dynamic_array<uint8_t> m_StoredRotationCurves = dynamic_array<uint8_t>(MemLabel::Animation);
    uint32_t m_StoredRotationCurvesStart = 0;
    bool m_StoredRotationCurvesSwapped = false;
    std::atomic<bool> m_StoredRotationCurvesPending{false};
    Vector3Curves m_EulerCurves{MemLabel::Animation};
    Vector3Curves m_PositionCurves{MemLabel::Animation};
    Vector3Curves m_ScaleCurves{MemLabel::Animation};
    FloatCurves m_FloatCurves{MemLabel::Animation};
    PPtrCurves m_PPtrCurves{MemLabel::Animation};
    Events m_Events{MemLabel::Animation};
    bool m_Legacy = false;
    orvane::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    float m_RangeStart = 0.0f;
    float m_RangeEnd = 0.0f;
    AABB m_Bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
};

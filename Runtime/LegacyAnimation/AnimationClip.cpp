/*
 * Loads, saves and answers questions about one animation clip: its curve lists, events, muscle
 * clip and time range. Transfer drives reading and writing, and passes rotation curves to a path
 * that can hold compressed ones as raw stored bytes until something needs the keys. Expansion
 * turns those bytes into curves under a mutex and announces the change through an atomic pending
 * flag. After a read the muscle clip is checked against its bindings and dropped if damaged, while
 * the other curves stay. The time range is computed on demand and cached, so code that changes
 * curves or the muscle clip has to invalidate it.
 */
#include "Runtime/LegacyAnimation/AnimationClip.h"

#include <cmath>
#include <limits>

#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/LegacyAnimation/CompressedAnimationCurve.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AnimationClip)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AnimationClip)

using orvane::animation::ClipMuscleConstant;

namespace
{
// One hook serves all clips; null means that nobody is told.
constinit AnimationClip::ClipChangedHook gClipChangedHook = nullptr;

// Held while a clip expands its kept rotation curves.
Mutex& StoredRotationCurvesMutex()
{
    // Built on the first call and shared by all clips, so two clips that expand at the same time
    // take turns.
    static Mutex mutex;
    return mutex;
}

// A kept list is copied out of the reader in pieces this size, each walked while it is still in
// the first-level cache.
constexpr size_t kStoredPiece = 16 * 1024;

constexpr ClassID kAnimatorClassID = 95;
constexpr ClassID kTransformClassID = 4;
// A start of +infinity with an end of -infinity stands for an empty range: the first min and max
// against it take the other value.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The animated values 0-13 are the motion and root transforms; above them the humanoid ones.
constexpr int32_t kLastRootValueIndex = 13;

// The root-curve renames of version 4 and older.
constexpr const char* kMotionRenames[][2] = {
    {"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
    {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"},
};

template <class TransferFunction>
bool TransferHasFailed(TransferFunction& transfer)
{
    // A transfer type without HasFailed counts as never having failed, which lets the same code
    // compile for writers and tree builders.
    if constexpr (requires { transfer.HasFailed(); })
        return transfer.HasFailed();
    else
        return false;
}

template <class Curves>
void WidenByCurves(Curves& curves, float& start, float& end)
{
    for (auto& record : curves)
    {
        // A curve without keys has no first or last time, so it must not take part in the range.
        if (record.curve.GetKeyCount() == 0)
            continue;
        float first, last;
        record.curve.GetRange(first, last);
        // Starting from the empty range, a curve over 0.5 to 2 gives 0.5 to 2, and a second one
        // over 0 to 1 then gives 0 to 2.
        start = std::min(start, first);
        end = std::max(end, last);
    }
}
}  // namespace

const ClassType* ResolveStoredClassID(int32_t classID)
{
    // -1 is what TransferClassID writes for a null type, so it has to come back as null and not as
    // a looked-up class.
    if (classID == -1)
        return nullptr;
    const ClassType* type = FindTypeByClassID(classID);
    // An ID with no registered type gets one created for it, so the curve keeps a type whose ID
    // can be looked at and written again.
    return type != nullptr ? type : FindOrCreateTypeByClassID(classID);
}

template <class TransferFunction>
void TransferClassID(TransferFunction& transfer, const ClassType*& type, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
    {
        int32_t classID = -1;
        // When the ID can't be read, the type keeps the value it had before the call.
        if (ReadCheckedClassID(transfer, name, classID))
            type = ResolveStoredClassID(classID);
    }
    else
    {
        // The type pointer is stored as its number. Only a reading transfer resolves the number
        // again, so writing leaves the pointer untouched.
        int32_t classID = type != nullptr ? type->classID : -1;
        transfer.TransferWithTypeString(classID, name, "Type*");
        if (transfer.IsReading())
            type = ResolveStoredClassID(classID);
    }
}

template <class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored order for transfers that don't match fields by name,
    // so it can't be changed freely.
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template <class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
}

template <class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferClassID(transfer, classID, "classID");
    transfer.Transfer(script, "script");
}

template <class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    TransferClassID(transfer, classID, "classID");
    transfer.Transfer(script, "script");
}

uint32_t GetBindingCurveCount(const GenericBinding& binding)
{
    // One binding may stand for several float curves. For a transform, attributes 1, 3 and 4 take
    // three and attribute 2 takes four; everything else takes one.
    if (binding.typeID == kTransformClassID)
    {
        if (binding.attribute == 1 || binding.attribute == 3 || binding.attribute == 4)
            return 3;
        if (binding.attribute == 2)
            return 4;
    }
    return 1;
}

uint64_t GetBindingsCurveCount(const AnimationClipBindingConstant& constant)
{
    // Bindings for transform attributes 1 and 2 plus one float property give 3 + 4 + 1 = 8.
    // CheckMuscleClipAfterRead compares this sum with the curve count of the muscle clip.
    uint64_t count = 0;
    for (const GenericBinding& binding : constant.genericBindings)
        count += GetBindingCurveCount(binding);
    return count;
}

void AnimationClip::SetClipChangedHook(ClipChangedHook hook)
{
    gClipChangedHook = hook;
}

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_BlobAllocator(label, 4096)
{
}

AnimationClip::~AnimationClip() = default;

void AnimationClip::InitializeClass()
{
    // Maps the field names on the left to those on the right; m_Compressed is the name that
    // Transfer asks for.
    RegisterFieldNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NotifyUsers(kOnDidModifyMotion);
    // The loaded curves may differ from those the cached range and binding keys were made from.
    InvalidateRange();
    if (gClipChangedHook != nullptr)
        gClipChangedHook(this, m_States);
}

void AnimationClip::MainThreadCleanup()
{
    // The hook gets null in place of the clip, and runs while the state list is still linked so
    // that it can walk it.
    if (gClipChangedHook != nullptr)
        gClipChangedHook(nullptr, m_States);
    StateLink* link = m_States.next;
    while (link != nullptr)
    {
        // The successor has to be read before the links are cleared, or the walk would end at the
        // first state.
        StateLink* next = link->next;
        link->previous = link->next = nullptr;
        link = next;
    }
    // The states are only detached here, not freed; emptying the head keeps the list from leading
    // to them afterwards.
    m_States.next = nullptr;
    NotifyUsers(kOnDidDeleteMotion);
    Super::MainThreadCleanup();
}

void AnimationClip::SetName(const char* name)
{
    // The comparison has to come before the base class replaces the name. Setting the same name
    // again notifies nobody.
    const bool changed = std::strcmp(GetName(), name) != 0;
    Super::SetName(name);
    if (changed)
        NotifyUsers(kOnDidModifyMotion);
}

float AnimationClip::GetAverageDuration()
{
    const ClipMuscleConstant* constant = GetMuscleClip();
    // A muscle clip running from 0.5 to 2.0 gives 1.5; without one the answer is 0.
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed()
{
    const ClipMuscleConstant* constant = GetMuscleClip();
    return constant != nullptr ? constant->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed()
{
    const ClipMuscleConstant* constant = GetMuscleClip();
    if (constant == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(constant->m_AverageSpeed.x, constant->m_AverageSpeed.y, constant->m_AverageSpeed.z);
}

float AnimationClip::GetApparentSpeed()
{
    const Vector3f v = GetAverageSpeed();
    // The squares are summed in double, so large float components don't overflow on the way.
    const double speed = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                   static_cast<double>(v.z) * v.z);
    const double turn = 0.5 * static_cast<double>(GetAverageAngularSpeed());
    // Turning raises the speed: an average speed of (3, 0, 4) has length 5, and an angular speed
    // of 2 makes turn 1, so the result is 5 * (1 + 1) = 10.
    return static_cast<float>(speed * (1.0 + turn * turn));
}

bool AnimationClip::IsHumanMotion()
{
    // A single humanoid value is enough. Editable float curves are looked up by the hash of their
    // attribute name, while the muscle clip's bindings below already carry the value index.
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID == nullptr || curve.classID->classID != kAnimatorClassID)
            continue;
        const uint32_t hash = CRC32::Compute(curve.attribute.c_str(), curve.attribute.size());
        if (orvane::animation::FindAnimatedValueIndex(hash) > kLastRootValueIndex)
            return true;
    }
    if (m_MuscleClip != nullptr)
        for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
            if (binding.typeID == kAnimatorClassID && binding.attribute > static_cast<uint32_t>(kLastRootValueIndex))
                return true;
    return false;
}

bool AnimationClip::IsLooping()
{
    const ClipMuscleConstant* constant = GetMuscleClip();
    return constant != nullptr && constant->m_LoopTime;
}

dynamic_array<int32_t> AnimationClip::GetAnimationClips() const
{
    // The list holds just this clip's own ID.
    dynamic_array<int32_t> clips(MemLabel::Animation);
    clips.push_back(GetInstanceID());
    return clips;
}

void AnimationClip::InvalidateRange()
{
    // These two values together mark the range as not computed, which is what GetRange tests for.
    m_RangeStart = kInfinity;
    m_RangeEnd = -kInfinity;
    // The cached binding keys go with it: paths or attributes may have been edited. Rotation
    // curves still held as stored bytes get their keys when they are expanded.
    if (!m_StoredRotationCurvesPending.load(std::memory_order_acquire))
        for (QuaternionCurve& c : m_RotationCurves)
            c.curveIDHash = 0;
    for (Vector3Curves* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (Vector3Curve& c : *curves)
            c.curveIDHash = 0;
    for (FloatCurve& c : m_FloatCurves)
        c.curveIDHash = 0;
}

void AnimationClip::GetRange(float& start, float& end)
{
    // Either bound differing from its marker means that a range has been computed since the last
    // invalidation.
    if (m_RangeStart != kInfinity || m_RangeEnd != -kInfinity)
    {
        start = m_RangeStart;
        end = m_RangeEnd;
        return;
    }
    start = kInfinity;
    end = -kInfinity;
    // Rotation curves still held as stored bytes would otherwise be missing from the range.
    ExpandStoredRotationCurves();
    if (!m_Legacy && HasMuscleClip())
    {
        // The muscle clip's times count only for a clip that isn't legacy; the curve lists widen
        // the range in both cases.
        start = m_MuscleClip->m_StartTime;
        end = m_MuscleClip->m_StopTime;
    }
    WidenByCurves(m_RotationCurves, start, end);
    WidenByCurves(m_EulerCurves, start, end);
    WidenByCurves(m_PositionCurves, start, end);
    WidenByCurves(m_ScaleCurves, start, end);
    WidenByCurves(m_FloatCurves, start, end);
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.curve.empty())
            continue;
        start = std::min(start, curve.curve[0].time);
        // The last object reference is held for one more sample: a last key at 2.0 with a sample
        // rate of 10 ends the range at 2.1. Taking the first and last entries relies on keys in
        // time order.
        end = std::max(end, curve.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Only the first and last events are looked at, which relies on events in time order. An
        // infinite or NaN time is skipped so that it can't spoil the range.
        if (std::isfinite(m_Events[0].time))
            start = std::min(start, m_Events[0].time);
        if (std::isfinite(m_Events.back().time))
            end = std::max(end, m_Events.back().time);
    }
    if (start == kInfinity && end == -kInfinity)
    {
        // A clip with nothing in it gets the range 0 to 1, which also replaces the markers, so the
        // next call finds a cached answer.
        start = 0.0f;
        end = 1.0f;
    }
    m_RangeStart = start;
    m_RangeEnd = end;
}

void AnimationClip::SetMuscleClip(ClipMuscleConstant* constant, uint32_t size)
{
    // Only the pointer is stored, so the constant must outlive its use here. Its start and stop
    // times feed the range, hence the invalidation.
    m_MuscleClip = constant;
    m_MuscleClipSize = size;
    InvalidateRange();
}

void AnimationClip::ClearMuscleClip()
{
    // The pointer goes before the allocator that Transfer reads muscle clips into is released, so
    // it never refers to freed memory. The bindings go as well, because they describe the curves
    // of that clip.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_BlobAllocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    InvalidateRange();
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& out)
{
    // Without this a clip still holding stored bytes would compress an empty or outdated list.
    ExpandStoredRotationCurves();
    out.clear();
    // One output per rotation curve, at the same index.
    out.resize_initialized(m_RotationCurves.size(), CompressedAnimationCurve());
    bool reported = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        // Only the first key is tested, and the message appears at most once per call however many
        // curves are affected. The small tolerance lets through a first key that rounding has put
        // just below zero.
        if (!reported && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            reported = true;
            const core::string message = Format(
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as "
                "negative time keys are not supported in compressed animation clips!",
                GetName());
            VEXRA_REPORT(message.c_str(), kLogModeLog, GetInstanceID());
        }
        out[i].CompressQuatCurve(m_RotationCurves[i]);
    }
}

void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& in)
{
    m_RotationCurves.clear();
    m_RotationCurves.resize_initialized(in.size(), QuaternionCurve());
    bool damaged = false;
    // The call stands left of the || so that it runs for every curve; the other way round, the
    // curves after the first damaged one would be skipped.
    for (size_t i = 0; i < in.size(); ++i)
        damaged = !in[i].DecompressQuatCurve(m_RotationCurves[i]) || damaged;
    // The kept bytes go, and readers that skip the expansion lock see the curves, only once the
    // curves are whole.
    if (m_StoredRotationCurvesPending.load(std::memory_order_relaxed))
    {
        m_StoredRotationCurves.clear_dealloc();
        m_StoredRotationCurvesPending.store(false, std::memory_order_release);
    }
    if (damaged)
    {
        const core::string message =
            Format("AnimationClip '%s' has a damaged compressed rotation curve: it loads without its keys.", GetName());
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
}

bool AnimationClip::KeepStoredRotationCurves(StreamedBinaryRead& reader)
{
    CachedReader& cache = reader.GetCachedReader();
    // On false the caller reads the field in the ordinary way, so each failing path has to leave
    // the reader where it was.
    if (cache.IsOutOfBounds())
        return false;
    const uint64_t position = cache.GetPosition();
    const uint64_t length = cache.GetCacher()->GetLength();
    // Limited by both the object's remaining bytes and the end of the data. The comparison keeps
    // the unsigned subtraction from wrapping when the position lies past the end.
    const uint64_t available = std::min(cache.GetRemaining(), length > position ? length - position : 0);
    // The bytes are kept at the same offset within four as in the stream, so alignment padding
    // falls in the same places. At position 1002 start is 2, and the byte from 1002 lands at index
    // 2.
    const size_t start = static_cast<size_t>(position & 3);

    // Pieces of the stream are copied in as the walk asks for them, into room reserved for
    // everything the object has left, so that the pieces never move while the walk goes on.
    dynamic_array<uint8_t> kept(MemLabel::Animation);
    kept.reserve(start + static_cast<size_t>(available));
    // The leading filler bytes are never read: both the walk and the later expansion begin at
    // start.
    kept.resize_uninitialized(start);
    uint64_t copied = 0;
    StoredCompressedCurveWalk walk(start, reader.ConvertEndianess());
    StoredCompressedCurveWalk::Step step;
    // The walk resumes over the longer buffer after each piece. The loop ends when the walk
    // reaches a verdict or no bytes are left to copy.
    while ((step = walk.Continue(kept.data(), kept.size())) == StoredCompressedCurveWalk::Step::kMoreBytes &&
           copied < available)
    {
        const uint64_t piece = std::min<uint64_t>(available - copied, kStoredPiece);
        const size_t at = kept.size();
        kept.resize_uninitialized(at + static_cast<size_t>(piece));
        cache.Read(kept.data() + at, static_cast<size_t>(piece));
        copied += piece;
    }
    // A walk that still wants bytes when the data has run out is refused too, and the reader goes
    // back to the start of the field.
    if (step != StoredCompressedCurveWalk::Step::kSound)
    {
        cache.Seek(position);
        return false;
    }
    const size_t end = walk.GetEnd();
    // Whole pieces were read, usually past the end of the list, so the reader is moved back to
    // just behind it. With position 1002, start 2 and end 50, the list took 48 bytes and the next
    // field begins at 1050.
    cache.Seek(position + (end - start));
    kept.resize_uninitialized(end);
    // The reservation covered the rest of the object and may be far too large. Shrinking costs a
    // copy, so it waits for real waste: with end at 10000 the capacity must exceed 36384.
    if (kept.capacity() > 2 * end + kStoredPiece)
        kept.shrink_to_fit();
    m_RotationCurves.clear_dealloc();
    m_StoredRotationCurves.swap(kept);
    m_StoredRotationCurvesStart = static_cast<uint32_t>(start);
    m_StoredRotationCurvesSwapped = reader.ConvertEndianess();
    // Set last with release order, so a thread that sees the flag with an acquire load also sees
    // the bytes, their start and their byte order.
    m_StoredRotationCurvesPending.store(true, std::memory_order_release);
    return true;
}

void AnimationClip::ExpandStoredRotationCurvesNow()
{
    Mutex& mutex = StoredRotationCurvesMutex();
    mutex.Lock();
    // Tested again under the lock, because another thread may have expanded the curves while this
    // one waited.
    if (m_StoredRotationCurvesPending.load(std::memory_order_relaxed))
    {
        // The kept bytes were walked at load: this read of them neither fails nor reports.
        dynamic_array<CompressedAnimationCurve> compressed(MemLabel::TempAlloc);
        MemoryCacheReader cacher(m_StoredRotationCurves);
        StreamedBinaryRead reader;
        reader.Init(m_StoredRotationCurvesSwapped ? kSwapEndianess : kNoTransferOptions, MemLabel::Animation);
        // Reading begins at the kept start offset, which keeps the alignment of the original
        // stream; the length leaves out the filler bytes before it.
        reader.InitRead(cacher, m_StoredRotationCurvesStart, m_StoredRotationCurves.size() - m_StoredRotationCurvesStart);
        reader.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        // The reader has to be done with the kept bytes before DecompressRotationCurves frees
        // them.
        reader.EndReading();
        DecompressRotationCurves(compressed);
    }
    mutex.Unlock();
}

template <class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    dynamic_array<CompressedAnimationCurve> compressed(MemLabel::TempAlloc);
    // Building a type tree or remapping object references needs no rotation keys, so those
    // transfers leave the bytes unexpanded. Before a read, expanding makes sure that no old bytes
    // stay pending over the new curves.
    if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuilder> && !std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        ExpandStoredRotationCurves();
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
    {
        // Both fields are written in either case and one of them is empty, so the stored layout
        // doesn't depend on the setting.
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
        else
        {
            QuaternionCurves none(MemLabel::TempAlloc);
            transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
            // Gathering references needs no compressed keys, so the costly compression is left out
            // and an empty list is passed on.
            if (!transfer.HasOption(kGatherReferencedAssets))
                CompressRotationCurves(compressed);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder> || std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    }
    else
    {
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
            // Read only to move past the field; its contents are ignored for an uncompressed clip.
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
            return;
        }
        QuaternionCurves dropped(MemLabel::TempAlloc);
        // A compressed clip takes its curves from the second field, but this one has to be
        // consumed first.
        transfer.Transfer(dropped, "m_RotationCurves", kHideInEditorMask);
        if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead>)
        {
            // On success the reader already stands behind the field, so nothing more may be read
            // here. On failure it stands at the field's start and the normal read below takes
            // over.
            if (!transfer.HasOption(kGatherReferencedAssets) && KeepStoredRotationCurves(transfer))
                return;
        }
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        bool present = true;
        // When the data has no such field the current curves are kept, rather than being replaced
        // by an empty list.
        if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
            present = transfer.DidReadLastField();
        if (present && !transfer.HasOption(kGatherReferencedAssets))
            DecompressRotationCurves(compressed);
    }
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedBinaryReader>;
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableMask);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotEditableMask);
    transfer.Align();
    // This depends on m_Compressed having been read above, since that flag decides which of the
    // two stored lists is used.
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kHideInEditorMask);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    if constexpr (kChecked)
    {
        // Before the root node had its own curves the animator's motion curves drove the root.
        if (transfer.IsStoredVersionAtMost(4) && !IsHumanMotion())
            for (FloatCurve& curve : m_FloatCurves)
            {
                if (curve.classID == nullptr || curve.classID->classID != kAnimatorClassID)
                    continue;
                for (const auto& rename : kMotionRenames)
                    if (curve.attribute == rename[0])
                    {
                        // A curve takes at most one rename, for example from "MotionQ.w" to
                        // "RootQ.w"; an attribute outside the table stays as it is.
                        curve.attribute = rename[1];
                        break;
                    }
            }
    }
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (kChecked)
    {
        if (transfer.IsStoredVersionAtMost(5))
        {
            int32_t animationType = 1;  // absent: a legacy clip
            transfer.Transfer(animationType, "m_AnimationType");
            // For these versions the stored type overrides whatever m_Legacy held: 1 gives a
            // legacy clip and any other number does not.
            m_Legacy = animationType == 1;
        }
    }
    bool sizeRefused = false;
    orvane::animation::TransferMuscleClip(transfer, m_MuscleClip, m_MuscleClipSize, m_BlobAllocator, sizeRefused);
    // Whether the muscle clip's own data ended early: data damaged after it (bindings, events)
    // says nothing about the muscle clip.
    const bool muscleClipCut = transfer.IsReading() && TransferHasFailed(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
    if (transfer.IsReading())
    {
        // This has to wait until the bindings are read, because it compares their curve count with
        // the muscle clip's. It may also drop the muscle clip, so the range is invalidated
        // afterwards.
        CheckMuscleClipAfterRead(sizeRefused, muscleClipCut);
        InvalidateRange();
    }
}

void AnimationClip::CheckMuscleClipAfterRead(bool sizeRefused, bool streamFailed)
{
    if (m_MuscleClip == nullptr)
        return;
    const char* reason = nullptr;
    // The contents are examined only if the muscle clip was read whole; a refused size or an early
    // end already settles the matter.
    if (sizeRefused)
        reason = "its stored size is larger than its data";
    else if (streamFailed)
        reason = "its data ends early";
    else
        reason = orvane::animation::CheckClipMuscleConstant(*m_MuscleClip);
    if (reason == nullptr)
    {
        // Reached only after the constant passed its own check, since the count follows its m_Clip
        // pointer. No bindings at all is accepted; otherwise the counts must match exactly, so
        // attributes 1 and 2 of a transform need a muscle clip with 7 curves.
        const uint64_t bound = GetBindingsCurveCount(m_ClipBindingConstant);
        if (bound != 0 && bound != orvane::animation::GetClipCurveCount(*m_MuscleClip->m_Clip))
            reason = "its bindings do not cover its curves";
    }
    if (reason == nullptr)
        return;
    const core::string message =
        Format("AnimationClip '%s' has a damaged muscle clip (%s): it loads without one.", GetName(), reason);
    ErrorStringObject(message.c_str(), GetInstanceID());
    // Only the muscle clip and its bindings go; the clip's other curves and its events stay
    // usable.
    ClearMuscleClip();
}

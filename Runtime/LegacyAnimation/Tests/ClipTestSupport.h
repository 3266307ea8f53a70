/*
 * Builds the fixtures for clip tests and carries clips through the serializer. A test starts the
 * object model, fills an AnimationClip with legacy curves, a muscle clip or both, then turns it
 * into bytes and a type tree. ReadClipChecked reads such bytes back into another object through
 * the tree, and SwappedClip makes a byte-swapped copy for the same path. The model and the
 * converters are global state, so a start has to be paired with StopClipObjectModel.
 */
#pragma once
// The clip tests' object model (the object model's test classes with Motion, AnimationClip and a
// stand-in Animator) and a clip that holds every stored record: every curve kind, events, a
// muscle clip with streamed, dense and constant curves, and its bindings.
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/Tests/BlobTestSupport.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

// The number after the two strings is the parent's class ID: 74 derives from 207, which derives
// from 130. Neither 130 nor 8 is listed here, so both must come from the list this one extends.
// Animator has no registration function; its ID 95 is what the muscle clip's animator bindings
// refer to.
inline constexpr ClassListEntry kClipTestClasses[] = {

    {74, "AnimationClip", "", 207, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &AnimationClip::MakeRegistration},
    {207, "Motion", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr, &Motion::MakeRegistration},
    {95, "Animator", "", 8, kClassFlagNone},
};
// One record for each entry above, sized from the array so that the two cannot drift apart. Being
// inline, the records are one shared array however many test sources include this header.
inline constinit ClassType gClipTestClassRecords[std::size(kClipTestClasses)];

inline const ClassList& ClipTestClassList()
{
    // The last member chains to the object model's own test classes. The list is static because
    // callers keep a reference to it, and StartClipObjectModel uses it as a default argument.
    static const ClassList list = {kClipTestClasses, static_cast<int32_t>(std::size(kClipTestClasses)),
                                   gClipTestClassRecords, nullptr, 0, nullptr, &GetObjectModelTestClassList()};
    return list;
}

// Over the clip list, or a test's list that extends it.
inline void StartClipObjectModel(const ClassList& list = ClipTestClassList())
{
    // Both sets of converters are registered before the model starts, so they are in place for
    // whatever the start runs.
    RegisterDefaultConverters();
    RegisterClassTypeConverters();
    StartObjectModel(list);
}

inline void StopClipObjectModel()
{
    // Undoes the start in reverse: the model goes first, while the converters still exist. Start
    // adds no field name conversions itself, so the clearing covers those added since.
    StopObjectModel();
    ClearFieldNameConversions();
    ClearConverters();
}

// A muscle clip of 2 streamed curves, 3 dense and 1 constant, bound as a transform position (3
// curves), a float property and two animator values.
inline void AddMuscleClip(AnimationClip& clip)
{
    using namespace orvane::animation;
    // The constant and its arrays all come from the clip's own blob allocator, so they share the
    // clip's storage rather than belonging to this function.
    orvane::memory::ChainedAllocator& allocator = clip.GetBlobAllocator();
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Clip& data = *constant->m_Clip;
    const float inf = std::numeric_limits<float>::infinity();
    // Two frames, each a time, a key count and then, for each key, a curve index and four floats.
    // Time 0 has two keys, 2 + 2 * 5 = 12 words; the infinite time has one key for curve 1, 2 + 5
    // = 7 words, so 19 in all.
    const std::vector<uint32_t> words = {FloatBits(0.0f), 2, 0, FloatBits(0), FloatBits(0), FloatBits(1), FloatBits(0),
                                         1, FloatBits(0), FloatBits(0), FloatBits(0), FloatBits(2),
                                         FloatBits(inf), 1, 1, FloatBits(0), FloatBits(0), FloatBits(0), FloatBits(3)};
    FillBlobArray(allocator, data.m_StreamedClip.data, data.m_StreamedClip.dataSize, words);
    data.m_StreamedClip.curveCount = 2;
    // Two frames of three curves need 2 * 3 = 6 samples, the length of the array filled below.
    data.m_DenseClip.m_FrameCount = 2;
    data.m_DenseClip.m_CurveCount = 3;
    data.m_DenseClip.m_SampleRate = 30.0f;
    FillBlobArray(allocator, data.m_DenseClip.m_SampleArray, data.m_DenseClip.m_SampleArraySize,
              std::vector<float>{1, 2, 3, 4, 5, 6});
    FillBlobArray(allocator, data.m_ConstantClip.data, data.m_ConstantClip.dataSize, std::vector<float>{9});
    // One delta for each curve: 2 streamed + 3 dense + 1 constant = 6. Changing a curve count
    // above means changing this 6 and the bindings below with it.
    FillBlobArray(allocator, constant->m_ValueArrayDelta, constant->m_ValueArrayDeltaCount,
              std::vector<ValueDelta>(6, ValueDelta{0.5f, 1.5f}));
    constant->m_StartTime = 0.2f;
    constant->m_StopTime = 1.2f;
    constant->m_AverageSpeed = {3.0f, 4.0f, 0.0f, 0.0f};
    constant->m_AverageAngularSpeed = 2.0f;
    constant->m_IndexArray[8] = 4;
    constant->m_LoopTime = true;
    clip.SetMuscleClip(constant, 4096);

    // The bindings must cover the same six curves: three for the position and one for each of the
    // other three.
    AnimationClipBindingConstant& bindings = clip.GetBindingConstant();
    GenericBinding position;
    position.path = 11;
    position.attribute = 1;
    position.typeID = 4;
    GenericBinding property;
    property.path = 12;
    property.attribute = 0xabcdef;
    property.typeID = 23;
    property.customType = 21;
    GenericBinding root;
    root.attribute = 8;
    root.typeID = 95;
    root.customType = 8;
    // A copy of root, so it keeps type 95 and custom type 8 and differs in the fields set next.
    GenericBinding frame = root;
    frame.attribute = 9;
    frame.isPPtrCurve = 1;
    frame.script = 77;
    for (const GenericBinding& b : {position, property, root, frame})
        bindings.genericBindings.push_back(b);
    // The one object reference that goes with the single binding marked as a PPtr curve.
    bindings.pptrCurveMapping.push_back(PPtr<Object>::FromInstanceID(31));
}

// Keys of a three-float curve at the given times.
inline Vector3Curve MakeVector3Curve(const char* path, std::initializer_list<float> times)
{
    // The components are 1, 2 and 3 times the key's time, so a key at 0.5 holds (0.5, 1, 1.5) and
    // a swapped component or key shows up.
    Vector3Curve curve;
    curve.path = path;
    for (float t : times)
        curve.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(t, 2 * t, 3 * t)));
    return curve;
}

inline QuaternionCurve MakeRotationCurve(const char* path, std::initializer_list<float> times)
{
    // Every key holds the identity rotation, so the keys differ in their times alone.
    QuaternionCurve curve;
    curve.path = path;
    for (float t : times)
        curve.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, 0, 0, 1)));
    return curve;
}

inline FloatCurve MakeFloatCurve(const char* attribute, const char* path, int32_t classID)
{
    FloatCurve curve;
    curve.attribute = attribute;
    curve.path = path;
    // The ID goes through the same resolving step as the sprite curve's, and AddLegacyCurves also
    // passes -1 here.
    curve.classID = ResolveStoredClassID(classID);
    curve.curve.AddKey(Keyframe(0.0f, 1.0f));
    curve.curve.AddKey(Keyframe(1.0f, 2.0f));
    return curve;
}

// A legacy clip with every curve kind and two events.
inline void AddLegacyCurves(AnimationClip& clip)
{
    clip.SetName("walk");
    clip.SetLegacy(true);
    clip.SetWrapMode(2);
    clip.SetSampleRate(30.0f);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    QuaternionCurve rotation = MakeRotationCurve("Hips/Spine", {0.0f, 0.5f, 1.0f});
    rotation.curve.SetPostInfinity(1);
    clip.GetRotationCurves().push_back(rotation);
    clip.GetEulerCurves().push_back(MakeVector3Curve("Hips", {0.0f, 1.0f}));
    // An empty path, and a first key at 0.5 rather than 0. Its key at 2.0 is the latest of all the
    // curves here.
    clip.GetPositionCurves().push_back(MakeVector3Curve("", {0.5f, 2.0f}));
    clip.GetScaleCurves().push_back(MakeVector3Curve("Hips/Spine/Head", {0.25f}));
    FloatCurve property = MakeFloatCurve("m_Color.r", "Hips", 23);
    property.script = PPtr<MonoScript>::FromInstanceID(5);
    clip.GetFloatCurves().push_back(property);
    clip.GetFloatCurves().push_back(MakeFloatCurve("m_Intensity", "", -1));
    PPtrCurve sprites;
    sprites.attribute = "m_Sprite";
    sprites.path = "Body";
    sprites.classID = ResolveStoredClassID(212);
    sprites.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>::FromInstanceID(41)});
    sprites.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>::FromInstanceID(42)});
    clip.GetPPtrCurves().push_back(sprites);
    AnimationEvent step;
    step.time = 0.25f;
    step.functionName = "Step";
    step.data = "left";
    step.objectReferenceParameter = PPtr<Object>::FromInstanceID(51);
    step.floatParameter = 1.5f;
    step.intParameter = 3;
    clip.GetEvents().push_back(step);
    // The event is reused, so "Land" keeps the data, object reference and numbers of "Step". Its
    // time of 3.0 lies after the last key of every curve, which ends at 2.0.
    step.time = 3.0f;
    step.functionName = "Land";
    clip.GetEvents().push_back(step);
}

inline TransferBytes WriteClip(AnimationClip& clip)
{
    return WriteObjectBytes(clip);
}

inline void ClipTypeTree(AnimationClip& clip, TypeTree& tree)
{
    GenerateTypeTree(clip, tree, kNoTransferOptions);
}

// Reads a clip (or another object) against the stored type tree.
template <class StoredObject>
bool ReadClipChecked(StoredObject& clip, const TransferBytes& bytes, const TypeTree& tree,
                     TransferOptions options = kNoTransferOptions)
{
    // The cacher serves the bytes to the reader's cache, so both must live until EndReading.
    // Failure is asked for after that call, so one noted while finishing counts too.
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), options, MemLabel::BaseObject);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(clip, reader);
    reader.EndReading();
    return !reader.HasFailed();
}

inline TransferBytes SwappedClip(const TransferBytes& bytes, const TypeTree& tree)
{
    // The swap works in place, so it is done on a copy and the caller's bytes stay usable for
    // comparison.
    TransferBytes swapped(bytes, MemLabel::Test);
    SwapObjectDataByTypeTree(swapped.data(), swapped.size(), tree);
    return swapped;
}

inline std::vector<uint8_t> AsVector(const TransferBytes& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

/*
 * Reads an animation clip from numbered text lines, one statement per line, and hands the finished
 * clip to a serialized file writer. A curve statement opens a curve, and the key and infinity
 * lines after it fill that curve until another one opens. Muscle data is gathered on the side and
 * laid out as a single blob once all lines are read, because its sizes are known only then. The
 * first bad line stops the reading with an error that names it. Clips made for the writer stay in
 * a global list until ReleaseSourceClips deletes them.
 */
#include "Runtime/ClipSource/AnimationClipSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Owns the clips that MakeAnimationClipFromSource built successfully; failed ones are deleted on
// the spot and never get here.
std::vector<AnimationClip*> gSourceClips;

// Splits on any white space, a trailing '\r' included, so a blank line gives an empty list.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

// The whole word has to be a number: "1e3" gives 1000, while "12x" and an empty word fail. value
// is overwritten even on failure, so it counts only when the result is true.
bool Number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
}

// The text after the first n words of a line.
std::string Rest(const std::string& line, int n)
{
    // Each pass skips blanks and then one word. Rest("float 4 m_X  Left Arm ", 3) gives "Left
    // Arm": the space inside stays, those around it go. Fewer than n words, or nothing after them,
    // gives an empty string.
    size_t at = 0;
    for (int word = 0; word < n; ++word)
    {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            return std::string();
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return std::string();
    }
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos)
        return std::string();
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(at, end + 1 - at);
}

// The muscle clip's data as the statements give it, laid out once all lines are read.
struct MuscleSource
{
    // Set only by the muscle statement. Without it the other muscle values are still read, but no
    // muscle clip is laid out.
    bool present = false;
    float start = 0.0f, stop = 1.0f;
    bool loop = false;
    bool loopBlend = false;
    bool mirror = false;
    bool keepOriginalPositionY = true;
    uint32_t streamedCurves = 0;
    // Raw 32-bit words: integers as they are, floats by their bit pattern.
    std::vector<uint32_t> streamed;
    int32_t denseFrames = 0;
    uint32_t denseCurves = 0;
    float denseRate = 0.0f, denseBegin = 0.0f;
    std::vector<float> dense, constants;
    std::vector<orvane::animation::ValueDelta> deltas;
    // Pairs of animated value and curve. Only the stated values are written over what the new
    // constant holds.
    std::vector<std::pair<int, int>> indexes;
};

// Copies raw bytes, so T has to be trivially copyable. The memory belongs to the allocator. Null
// comes back for an empty list and also when the allocation fails.
template <class T>
T* CopyInto(orvane::memory::Allocator& allocator, const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* storage = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T)));
    if (storage != nullptr)
        std::memcpy(storage, values.data(), values.size() * sizeof(T));
    return storage;
}

// Builds the muscle constant in the clip's own blob allocator and then hands it to the clip along
// with its size in bytes.
void LayOutMuscleClip(AnimationClip& clip, const MuscleSource& source)
{
    using namespace orvane::animation;
    orvane::memory::ChainedAllocator& allocator = clip.GetBlobAllocator();
    // Clearing the old muscle clip clears its bindings too: keep the ones the source stated.
    const AnimationClipBindingConstant stated = clip.GetBindingConstant();
    clip.ClearMuscleClip();
    clip.GetBindingConstant() = stated;
    // One block for the whole blob, so that its size is what the layout takes.
    const uint64_t estimate = sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(ValueArrayConstant) + 64 +
                              4 * (source.streamed.size() + source.dense.size() + source.constants.size()) +
                              sizeof(ValueDelta) * source.deltas.size();
    // The reserve has to come before the start position is read. The size is later taken as end
    // minus start, which holds only if every allocation below lands in this one block. An
    // allocation added here therefore needs its bytes in the estimate too.
    allocator.Reserve(estimate);
    uint8_t* first = allocator.GetCurrentPosition();
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Clip& data = *constant->m_Clip;
    data.m_StreamedClip.data.Set(CopyInto(allocator, source.streamed));
    // Counts words, not frames or curves; the curve count comes from its own statement.
    data.m_StreamedClip.dataSize = static_cast<uint32_t>(source.streamed.size());
    data.m_StreamedClip.curveCount = source.streamedCurves;
    data.m_DenseClip.m_FrameCount = source.denseFrames;
    data.m_DenseClip.m_CurveCount = source.denseCurves;
    data.m_DenseClip.m_SampleRate = source.denseRate;
    data.m_DenseClip.m_BeginTime = source.denseBegin;
    data.m_DenseClip.m_SampleArray.Set(CopyInto(allocator, source.dense));
    // This is the number of samples actually given, whereas the frame and curve counts above are
    // taken as the source states them.
    data.m_DenseClip.m_SampleArraySize = static_cast<uint32_t>(source.dense.size());
    data.m_ConstantClip.data.Set(CopyInto(allocator, source.constants));
    data.m_ConstantClip.dataSize = static_cast<uint32_t>(source.constants.size());
    constant->m_ValueArrayDelta.Set(CopyInto(allocator, source.deltas));
    constant->m_ValueArrayDeltaCount = static_cast<uint32_t>(source.deltas.size());
    constant->m_StartTime = source.start;
    constant->m_StopTime = source.stop;
    constant->m_LoopTime = source.loop;
    constant->m_LoopBlend = source.loopBlend;
    constant->m_Mirror = source.mirror;
    constant->m_KeepOriginalPositionY = source.keepOriginalPositionY;
    // The index statement has already checked the range of value. If a value is stated twice, the
    // later line wins.
    for (const auto& [value, curve] : source.indexes)
        constant->m_IndexArray[value] = curve;
    clip.SetMuscleClip(constant, static_cast<uint32_t>(allocator.GetCurrentPosition() - first));
}
}  // namespace

// Reading without a resolver: mapping lines may then only be empty or name 0, as any other path id
// is an error.
bool ReadAnimationClipSource(const std::vector<std::pair<int, std::string>>& lines, AnimationClip& clip,
                             core::string& error)
{
    return ReadAnimationClipSource(lines, clip, nullptr, nullptr, error);
}

// Statements take effect on the clip as they are read, so after a failure it holds everything from
// the lines before the bad one, and the caller should discard it. error is written only on
// failure.
bool ReadAnimationClipSource(const std::vector<std::pair<int, std::string>>& lines, AnimationClip& clip,
                             ClipReferenceResolver resolve, void* user, core::string& error)
{
    // The curve the key statements belong to: its components (1, 3 or 4) and where they go.
    AnimationCurve* floatCurve = nullptr;
    // At most one of the four curve pointers is set at a time. Each points into a list of the
    // clip, whose elements can move when the list grows, so every curve statement clears all four
    // and takes a fresh address after its push_back.
    AnimationCurveVec3* vectorCurve = nullptr;
    AnimationCurveQuat* rotationCurve = nullptr;
    PPtrCurve* pptrCurve = nullptr;
    MuscleSource muscle;
    int number = 0;
    auto fail = [&](const char* what) {
        error = Format("line %d: %s", number, what);
        return false;
    };
    for (const auto& [lineNumber, text] : lines)
    {
        number = lineNumber;
        // '#' starts a comment, in a clip file as in the writer's engine blocks.
        const std::string line = text.substr(0, text.find('#'));
        // Without a '#' the find gives npos and the line is kept whole. A '#' inside a name or
        // path also ends the line there.
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        const std::string& op = w[0];
        // Collects the numbers that follow the statement word and stops at the first word that is
        // not one. "float 4 m_X Arm" gives just {4}, while "key 0 1" gives {0, 1}.
        std::vector<double> n;
        for (size_t i = 1; i < w.size(); ++i)
        {
            double value = 0;
            if (!Number(w[i], value))
                break;
            n.push_back(value);
        }
        // Also true for a statement word standing alone, so the branches that need arguments check
        // n.size() as well.
        const bool allNumbers = n.size() + 1 == w.size();
        // Needs exactly one argument, and any number other than 0 reads as true. The target is
        // left alone on failure.
        auto flag = [&](bool& target) {
            if (n.size() != 1 || w.size() != 2)
                return fail("takes 0 or 1");
            target = n[0] != 0;
            return true;
        };
        if (op == "name")
            clip.SetName(Rest(line, 1).c_str());
        else if (op == "legacy" || op == "compressed" || op == "highquality" || op == "loop" || op == "loopblend" ||
                 op == "mirror" || op == "keepy")
        {
            bool value = false;
            if (!flag(value))
                return false;
            // The first three go straight to the clip. The rest wait in muscle and have an effect
            // only if a muscle statement is present; the last else is loop.
            if (op == "legacy")
                clip.SetLegacy(value);
            else if (op == "compressed")
                clip.SetCompressed(value);
            else if (op == "highquality")
                clip.SetUseHighQualityCurve(value);
            else if (op == "loopblend")
                muscle.loopBlend = value;
            else if (op == "mirror")
                muscle.mirror = value;
            else if (op == "keepy")
                muscle.keepOriginalPositionY = value;
            else
                muscle.loop = value;
        }
        else if (op == "samplerate" && n.size() == 1 && allNumbers)
            clip.SetSampleRate(static_cast<float>(n[0]));
        else if (op == "wrapmode" && n.size() == 1 && allNumbers)
            clip.SetWrapMode(static_cast<int32_t>(n[0]));
        else if (op == "bounds" && n.size() == 6 && allNumbers)
            clip.SetBounds(AABB(Vector3f(n[0], n[1], n[2]), Vector3f(n[3], n[4], n[5])));
        else if (op == "rotation" || op == "euler" || op == "position" || op == "scale")
        {
            // Clearing all four keeps a later key from reaching the curve that was open before.
            floatCurve = nullptr;
            pptrCurve = nullptr;
            vectorCurve = nullptr;
            rotationCurve = nullptr;
            if (op == "rotation")
            {
                // The curve is stored first and its address taken from the list, so that keys land
                // in the clip and not in a temporary.
                clip.GetRotationCurves().push_back(QuaternionCurve());
                clip.GetRotationCurves().back().path = Rest(line, 1).c_str();
                rotationCurve = &clip.GetRotationCurves().back().curve;
            }
            else
            {
                // Euler, position and scale curves share one type with three components, so only
                // the list differs.
                AnimationClip::Vector3Curves& curves = op == "euler"      ? clip.GetEulerCurves()
                                                       : op == "position" ? clip.GetPositionCurves()
                                                                          : clip.GetScaleCurves();
                curves.push_back(Vector3Curve());
                curves.back().path = Rest(line, 1).c_str();
                vectorCurve = &curves.back().curve;
            }
        }
        else if ((op == "float" || op == "pptr") && w.size() >= 3 && !n.empty())
        {
            // The words are class id, attribute and path. The path is the rest of the line, so it
            // may contain spaces or be empty.
            floatCurve = nullptr;
            pptrCurve = nullptr;
            vectorCurve = nullptr;
            rotationCurve = nullptr;
            if (op == "float")
            {
                clip.GetFloatCurves().push_back(FloatCurve());
                FloatCurve& curve = clip.GetFloatCurves().back();
                // The branch condition guarantees that n[0] came from the second word, because
                // collecting numbers stops at the first word that is not one.
                curve.classID = ResolveStoredClassID(static_cast<int32_t>(n[0]));
                curve.attribute = w[2].c_str();
                curve.path = Rest(line, 3).c_str();
                floatCurve = &curve.curve;
            }
            else
            {
                // These curves are filled by pkey lines. A key line after one finds no matching
                // curve and fails.
                clip.GetPPtrCurves().push_back(PPtrCurve());
                pptrCurve = &clip.GetPPtrCurves().back();
                pptrCurve->classID = ResolveStoredClassID(static_cast<int32_t>(n[0]));
                pptrCurve->attribute = w[2].c_str();
                pptrCurve->path = Rest(line, 3).c_str();
            }
        }
        else if (op == "key" && allNumbers)
        {
            const size_t components = floatCurve != nullptr ? 1 : vectorCurve != nullptr ? 3 : rotationCurve != nullptr ? 4 : 0;
            if (components == 0)
                return fail("key outside a curve");
            // Accepted counts are 2 or 4 numbers for a float curve, 4 or 10 for a vector and 5 or
            // 13 for a rotation.
            if (n.size() != 1 + components && n.size() != 1 + 3 * components)
                return fail("key takes a time and a value, or a value and its two slopes");
            // Twelve is the largest case, a rotation's value and two slopes of four components
            // each, so the count check above keeps this loop in bounds.
            float v[12] = {};
            for (size_t i = 1; i < n.size(); ++i)
                v[i - 1] = static_cast<float>(n[i]);
            // With slopes the order is value, in slope, out slope: a vector has them at v[0], v[3]
            // and v[6].
            const bool slopes = n.size() == 1 + 3 * components;
            const float t = static_cast<float>(n[0]);
            const float* in = slopes ? v + components : v + 11;
            const float* out = slopes ? v + 2 * components : v + 11;
            float zero[4] = {};
            // Replaces the placeholder v + 11 before it is read, so a key without slopes is flat
            // on both sides. Four zeros are enough for the widest curve.
            if (!slopes)
                in = out = zero;
            // Keys are appended in line order and nothing here sorts them by time.
            if (floatCurve != nullptr)
                floatCurve->GetKeys().push_back(Keyframe(t, v[0], in[0], out[0]));
            else if (vectorCurve != nullptr)
                vectorCurve->GetKeys().push_back(KeyframeTpl<Vector3f>(
                    t, Vector3f(v[0], v[1], v[2]), Vector3f(in[0], in[1], in[2]), Vector3f(out[0], out[1], out[2])));
            else
                rotationCurve->GetKeys().push_back(KeyframeTpl<Quaternionf>(
                    t, Quaternionf(v), Quaternionf(in), Quaternionf(out)));
        }
        else if (op == "infinity" && n.size() == 2 && allNumbers)
        {
            // Applies to the curve that is open now, so it has to follow the curve's own
            // statement. Object-reference curves do not take it.
            const int32_t pre = static_cast<int32_t>(n[0]), post = static_cast<int32_t>(n[1]);
            if (floatCurve != nullptr)
                floatCurve->SetPreInfinity(pre), floatCurve->SetPostInfinity(post);
            else if (vectorCurve != nullptr)
                vectorCurve->SetPreInfinity(pre), vectorCurve->SetPostInfinity(post);
            else if (rotationCurve != nullptr)
                rotationCurve->SetPreInfinity(pre), rotationCurve->SetPostInfinity(post);
            else
                return fail("infinity outside a curve");
        }
        else if (op == "pkey" && n.size() == 1 && allNumbers)
        {
            if (pptrCurve == nullptr)
                return fail("pkey outside an object-reference curve");
            // Only the time comes from the source; the reference is left at its default.
            pptrCurve->curve.push_back(PPtrKeyframe{static_cast<float>(n[0]), {}});
        }
        else if (op == "event" && w.size() >= 3 && !n.empty())
        {
            // "event 0.5 OnStep left foot" gives time 0.5, function OnStep and data "left foot".
            AnimationEvent event;
            event.time = static_cast<float>(n[0]);
            event.functionName = w[2].c_str();
            event.data = Rest(line, 3).c_str();
            clip.GetEvents().push_back(event);
        }
        else if (op == "parameters" && n.size() == 2 && allNumbers)
        {
            // Adds to the most recent event, so it has to come after the event line it belongs to.
            if (clip.GetEvents().empty())
                return fail("parameters before any event");
            // The range is tested before the cast, since converting a double that does not fit an
            // int is undefined. Writing it as a negated test also refuses NaN. 2147483648 fails
            // the range and 1.5 fails the floor test.
            if (!(n[1] >= -2147483648.0 && n[1] <= 2147483647.0) || n[1] != std::floor(n[1]))
                return fail("parameters take a float and an int");
            clip.GetEvents().back().floatParameter = static_cast<float>(n[0]);
            clip.GetEvents().back().intParameter = static_cast<int32_t>(n[1]);
        }
        else if (op == "muscle" && n.size() == 2 && allNumbers)
        {
            muscle.present = true;
            muscle.start = static_cast<float>(n[0]);
            muscle.stop = static_cast<float>(n[1]);
        }
        else if (op == "streamed" && n.size() == 1 && allNumbers)
            muscle.streamedCurves = static_cast<uint32_t>(n[0]);
        else if (op == "frame" && allNumbers && n.size() >= 1 && (n.size() - 1) % 5 == 0)
        {
            // A frame is a time followed by groups of five numbers, one integer and four floats.
            // It is stored as the time's bits, the group count, then the groups: "frame 0 2 0 0 0
            // 1" becomes seven words, the second being 1 and the third 2.
            const float t = static_cast<float>(n[0]);
            uint32_t bits;
            // Copies the bits without converting the value, so 1.0 is stored as 0x3F800000 and not
            // as 1.
            std::memcpy(&bits, &t, 4);
            muscle.streamed.push_back(bits);
            muscle.streamed.push_back(static_cast<uint32_t>((n.size() - 1) / 5));
            for (size_t i = 1; i < n.size(); ++i)
            {
                // True for i = 1, 6, 11 and so on, the integer that leads each group.
                if ((i - 1) % 5 == 0)
                    muscle.streamed.push_back(static_cast<uint32_t>(n[i]));
                else
                {
                    const float c = static_cast<float>(n[i]);
                    std::memcpy(&bits, &c, 4);
                    muscle.streamed.push_back(bits);
                }
            }
        }
        else if (op == "dense" && allNumbers && n.size() >= 4)
        {
            // A further dense line replaces these four values but adds its samples to those
            // already read.
            muscle.denseFrames = static_cast<int32_t>(n[0]);
            muscle.denseCurves = static_cast<uint32_t>(n[1]);
            muscle.denseRate = static_cast<float>(n[2]);
            muscle.denseBegin = static_cast<float>(n[3]);
            for (size_t i = 4; i < n.size(); ++i)
                muscle.dense.push_back(static_cast<float>(n[i]));
        }
        else if (op == "constants" && allNumbers)
            for (double value : n)
                muscle.constants.push_back(static_cast<float>(value));
        else if (op == "delta" && n.size() == 2 && allNumbers)
            muscle.deltas.push_back({static_cast<float>(n[0]), static_cast<float>(n[1])});
        else if (op == "index" && n.size() == 2 && allNumbers)
        {
            // Checked here because LayOutMuscleClip uses the number as an array index without a
            // test of its own. 160 is the last value accepted.
            if (n[0] < 0 || n[0] >= orvane::animation::kMuscleClipValueCount)
                return fail("index takes an animated value below 161 and a curve");
            muscle.indexes.push_back({static_cast<int>(n[0]), static_cast<int>(n[1])});
        }
        else if (op == "binding" && n.size() == 5 && allNumbers)
        {
            // The path and attribute are numbers here, not text as in a float statement, and a
            // double holds any 32-bit integer exactly. The type id is stored as written, without
            // the ResolveStoredClassID step that curves go through.
            GenericBinding binding;
            binding.path = static_cast<uint32_t>(n[0]);
            binding.attribute = static_cast<uint32_t>(n[1]);
            binding.typeID = static_cast<int32_t>(n[2]);
            binding.customType = static_cast<uint8_t>(n[3]);
            binding.isPPtrCurve = static_cast<uint8_t>(n[4]);
            clip.GetBindingConstant().genericBindings.push_back(binding);
        }
        else if (op == "mapping" && w.size() == 1)
            clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>());
        else if (op == "mapping" && w.size() == 2)
        {
            // An object of the source's file, by path id; 0 for none.
            char* end = nullptr;
            // strtoll reports overflow through errno but does not clear it on success, so an old
            // value would look like a failure.
            errno = 0;
            // Path ids are 64 bits wide and a double is exact only up to 2^53, so the word is
            // parsed again as an integer instead of using n.
            const long long pathID = std::strtoll(w[1].c_str(), &end, 10);
            if (end == w[1].c_str() || *end != '\0' || errno != 0 || pathID < 0)
                return fail("expected mapping [<path id>]");
            if (pathID != 0 && resolve == nullptr)
                return fail("mapping names an object, and this source resolves none");
            // 0 means no object and never reaches the resolver. That leaves 0 free as the
            // resolver's answer for an unknown id, which the next check turns into an error.
            const int32_t id = pathID != 0 ? resolve(pathID, user) : 0;
            if (pathID != 0 && id == 0)
                return fail("mapping names an object the source does not have");
            // An entry is added for empty references too, so the entries keep the order and
            // positions of the mapping lines.
            clip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>::FromInstanceID(id));
        }
        else
            return fail("unknown or malformed clip statement");
    }
    // Waiting until here lets the muscle statements come in any order.
    if (muscle.present)
        LayOutMuscleClip(clip, muscle);
    // The curves were filled through references into the clip's lists, so a range worked out
    // earlier could no longer be relied on.
    clip.InvalidateRange();
    return true;
}

// The ClipReferenceResolver used when writing a file; user has to be the SerializedFileWriter. It
// loads no object: it makes a new instance id and tells the writer which path id it stands for.
// Naming one path id twice gives two instance ids that map to the same path.
int32_t MapWrittenObjectReference(int64_t pathID, void* writer)
{
    const int32_t instanceID = Object::GenerateInstanceID();
    static_cast<SerializedFileWriter*>(writer)->MapInstanceID(instanceID, 0, pathID);
    return instanceID;
}

// Builds a clip from its source lines and adds it to the writer under pathID. It returns false
// with error set for any class other than AnimationClip and for a source that fails to read.
bool MakeAnimationClipFromSource(const char* className, int64_t pathID,
                                 const std::vector<std::pair<int, std::string>>& lines, SerializedFileWriter& writer,
                                 core::string& error)
{
    if (std::strcmp(className, "AnimationClip") != 0)
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    AnimationClip* clip = Object::Produce<AnimationClip>();
    // The resolver records its mappings in the writer while reading, so the ones made before a bad
    // line remain there even though the clip is deleted.
    if (!ReadAnimationClipSource(lines, *clip, &MapWrittenObjectReference, &writer, error))
    {
        Object::Delete(clip);
        return false;
    }
    // From here on the list owns the clip, so the caller must not delete it.
    gSourceClips.push_back(clip);
    writer.AddObject(pathID, *clip);
    return true;
}

// Call it only when nothing uses the clips any more, the writer they were added to included.
// Clearing the list makes a second call harmless and lets a new set be gathered.
void ReleaseSourceClips()
{
    for (AnimationClip* clip : gSourceClips)
        Object::Delete(clip);
    gSourceClips.clear();
}

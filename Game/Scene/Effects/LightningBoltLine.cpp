// The lightning bolt: midpoint displacement onto a line renderer with a sprite-sheet material.
#include "Game/Scene/Effects/LightningBoltLine.h"

#include <algorithm>
#include <cmath>

#include "Game/Scene/SceneObjects.h"

namespace Game
{
namespace lightning_bolt
{
// A unit vector at right angles to v (right for the zero vector).
Vector3f Perpendicular(Vector3f v)
{
    // The zero vector would enter the first branch below and divide by zero.
    if (v == Vector3f(0.0f, 0.0f, 0.0f))
        return Vector3f(1.0f, 0.0f, 0.0f);
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    Vector3f result;
    // Two components are set to 1 and the third is solved so that the dot product with v is zero.
    // Each branch divides by a component that cannot be zero there. For (2, 1, 0) the result
    // before normalising is (-0.5, 1, 1), and -1 + 1 + 0 = 0.
    if (ax >= ay && ay >= az)
        result = Vector3f(-(v.y + v.z) / v.x, 1.0f, 1.0f);
    else if (ay >= az)
        result = Vector3f(1.0f, -(v.x + v.z) / v.y, 1.0f);
    else
        result = Vector3f(1.0f, 1.0f, -(v.x + v.y) / v.z);
    return NormalizeSafe(result);
}

Vector3f PointOf(VexraEngine::GameObject* object, Vector3f position)
{
    // With a live object the position is an offset added along the world axes; otherwise it is the
    // point itself.
    return IsLiveObject(object) ? position + object->get_transform()->get_position() : position;
}
}  // namespace lightning_bolt
using namespace lightning_bolt;

// Returns a value from 0 up to but not including 1. The state must not be zero, because the shifts
// would keep it zero for good.
double LightningBoltLine::NextDouble()
{
    // xorshift64*: the top 53 bits as the fraction.
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    const uint64_t mixed = randomState * 2685821657736338717ull;
    return static_cast<double>(mixed >> 11) * (1.0 / 9007199254740992.0);
}

// Gives an index from 0 to count - 1: a draw of 0.6 with count 4 gives 2. An empty range gives 0
// without advancing the generator.
int32_t LightningBoltLine::NextInt(int32_t count)
{
    return count <= 0 ? 0 : std::min(count - 1, static_cast<int32_t>(NextDouble() * count));
}

void LightningBoltLine::RefreshOrthographic()
{
    VexraEngine::Camera* main = VexraEngine::Camera::get_main();
    orthographic = IsLiveObject(main) && main->get_orthographic();
}

void LightningBoltLine::Start()
{
    // A nonzero Seed repeats the same sequence of bolts on each run; zero draws a seed at random.
    const uint32_t seed = Seed != 0 ? static_cast<uint32_t>(Seed) : static_cast<uint32_t>(VexraEngine::Random::Range(1, 0x7fffffff));
    randomState = 0x9E3779B97F4A7C15ull ^ seed;
    if (randomState == 0)
        randomState = 1;
    RefreshOrthographic();
    lineRenderer = GetComponent<VexraEngine::LineRenderer>();
    if (IsLiveObject(lineRenderer))
        lineRenderer->set_positionCount(0);
    // Comes after the renderer is fetched, because the texture scale is written to its material.
    UpdateFromMaterialChange();
}

void LightningBoltLine::Update()
{
    RefreshOrthographic();
    if (timer <= 0.0f)
    {
        // In manual mode an expired timer clears the line and starts again; drawing is left to
        // calls of Trigger.
        if (ManualMode)
        {
            timer = Duration;
            if (IsLiveObject(lineRenderer))
                lineRenderer->set_positionCount(0);
        }
        else
        {
            Trigger();
        }
    }
    timer -= VexraEngine::Time::get_deltaTime();
}

void LightningBoltLine::UpdateFromMaterialChange()
{
    // A sheet without rows or columns would divide by zero: it counts as one frame.
    const int32_t rows = std::max(1, Rows), columns = std::max(1, Columns);
    textureScale = Vector2f(1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows));
    // Frames are stored row by row. With 2 rows and 4 columns, row 1 and column 1 give index 5 and
    // offset (0.25, 0.5).
    frameOffsets = cv::Array<Vector2f>::New(rows * columns);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            (*frameOffsets)[c + r * columns] =
                Vector2f(static_cast<float>(c) / static_cast<float>(columns), static_cast<float>(r) / static_cast<float>(rows));
    if (IsLiveObject(lineRenderer))
        if (VexraEngine::Material* material = lineRenderer->get_material(); IsLiveObject(material))
            material->set_mainTextureScale(textureScale);
}

void LightningBoltLine::Trigger()
{
    // Time overrun is taken from the next interval: a timer of -0.01 with a Duration of 0.05 gives
    // 0.04. A timer still above zero is ignored, so an early call gets the full Duration.
    timer = Duration + std::min(0.0f, timer);
    const Vector3f start = PointOf(StartObject, StartPosition), end = PointOf(EndObject, EndPosition);
    startIndex = 0;
    segmentCount = 0;
    Generate(start, end, Generations, 0.0f);
    UpdateLineRenderer();
}

void LightningBoltLine::AddSegment(Vector3f start, Vector3f end)
{
    // Each segment takes two neighbouring entries, its start and its end.
    const int32_t needed = 2 * (segmentCount + 1);
    if (segments == nullptr || segments->Length() < needed)
    {
        // Room for a whole bolt of this depth: 2^(g+1) - 1 segments.
        const int32_t depth = std::clamp(Generations, 0, kMaxGenerations);
        // At depth 3 this is 2 * 15 = 30 points, for 1 + 2 + 4 + 8 segments, so a bolt grows the
        // array at most once.
        const int32_t room = std::max(needed, 2 * ((2 << depth) - 1));
        auto* grown = cv::Array<Vector3f>::New(room);
        for (int32_t i = 0; segments != nullptr && i < 2 * segmentCount; ++i)
            (*grown)[i] = (*segments)[i];
        segments = grown;
    }
    (*segments)[2 * segmentCount] = start;
    (*segments)[2 * segmentCount + 1] = end;
    ++segmentCount;
}

void LightningBoltLine::Generate(Vector3f start, Vector3f end, int32_t generations, float offset)
{
    // Returning before any segment is added makes UpdateLineRenderer empty the line.
    if (generations > kMaxGenerations || generations < 0)
        return;
    // Both ends take the smaller z, which keeps the whole bolt in one plane.
    if (orthographic)
        start.z = end.z = std::min(start.z, end.z);
    AddSegment(start, end);
    if (generations == 0)
        return;
    // An offset of zero asks for one derived from the bolt's length, so longer bolts stray
    // further.
    if (offset <= 0.0f)
        offset = Magnitude(end - start) * ChaosFactor;
    // Each pass splits the segments of the previous one and appends the halves, with startIndex
    // marking the newest set. After two passes segment 0 is the whole bolt, 1 and 2 its halves,
    // and 3 to 6 the four that are drawn.
    for (int32_t g = 0; g < generations; ++g)
    {
        const int32_t first = startIndex, last = segmentCount;
        startIndex = segmentCount;
        for (int32_t i = first; i < last; ++i)
        {
            // Copied by value, because AddSegment may replace the array.
            const Vector3f a = (*segments)[2 * i], b = (*segments)[2 * i + 1];
            const Vector3f mid = (a + b) * 0.5f + RandomVector(a, b, offset);
            AddSegment(a, mid);
            AddSegment(mid, b);
        }
        // Halving the offset makes the finer segments bend less than the coarse ones.
        offset *= 0.5f;
    }
}

Vector3f LightningBoltLine::RandomVector(Vector3f start, Vector3f end, float offset)
{
    const Vector3f direction = NormalizeSafe(end - start);
    if (orthographic)
    {
        // The direction turned by 90 degrees in the xy plane. The shift along it runs from -offset
        // to offset: a draw of 0.75 with offset 2 gives 1.
        const Vector3f side(-direction.y, direction.x, direction.z);
        const auto r = static_cast<float>(NextDouble());
        return side * (r * offset * 2.0f - offset);
    }
    const Vector3f side = Perpendicular(direction);
    // The distance lies between 0.1 and 1.1 times the offset, so the midpoint always moves when
    // the offset is above zero. The turn then picks any side around the segment.
    const float distance = (static_cast<float>(NextDouble()) + 0.1f) * offset;
    const auto turn = static_cast<float>(NextDouble() * 360.0);
    return VexraEngine::Quaternion::op_Multiply(VexraEngine::Quaternion::AngleAxis(turn, direction), side) * distance;
}

void LightningBoltLine::UpdateLineRenderer()
{
    if (!IsLiveObject(lineRenderer))
        return;
    // Without a segment (more generations than allowed) the line is left empty.
    const int32_t count = segmentCount > startIndex ? segmentCount - startIndex + 1 : 0;
    lineRenderer->set_positionCount(count);
    if (count > 0)
    {
        // Neighbouring segments share a point, so the first start and then each end are enough:
        // four segments give five positions.
        lineRenderer->SetPosition(0, (*segments)[2 * startIndex]);
        for (int32_t k = 1; k < count; ++k)
            lineRenderer->SetPosition(k, (*segments)[2 * (startIndex + k - 1) + 1]);
    }
    // Only the count is reset; the array stays for the next bolt.
    segmentCount = 0;
    ChooseFrame();
}

void LightningBoltLine::ChooseFrame()
{
    const int32_t length = frameOffsets != nullptr ? frameOffsets->Length() : 0;
    int32_t index = -1;
    if (AnimationMode == 3)
    {
        // Runs back and forth without repeating the end frames: four frames give 0, 1, 2, 3, 2, 1,
        // 0, 1.
        index = frameIndex;
        frameIndex += frameDirection;
        if (frameIndex >= length)
        {
            frameIndex = length - 2;
            frameDirection = -1;
        }
        else if (frameIndex < 0)
        {
            frameIndex = 1;
            frameDirection = 1;
        }
    }
    else if (AnimationMode == 2)
    {
        index = frameIndex;
        if (++frameIndex >= length)
            frameIndex = 0;
    }
    else if (AnimationMode != 0)
    {
        index = NextInt(length);
    }
    if (length == 0)
        return;
    VexraEngine::Material* material = lineRenderer->get_material();
    // Mode 0 leaves the index at -1 and so shows frame 0. The range test also covers the
    // back-and-forth mode on a single frame, where the stored index leaves the range.
    if (IsLiveObject(material))
        material->set_mainTextureOffset((*frameOffsets)[index >= 0 && index < length ? index : 0]);
}
}  // namespace Game

#pragma once
// A jagged bolt between two points drawn with the object's line renderer, redrawn with a new
// random shape every `Duration` seconds (in manual mode only when Trigger is called).
//
//     bolt->StartPosition = a; bolt->EndPosition = b;   // plus the objects' positions when set
//     bolt->Trigger();                                  // one bolt now
//
// The bolt is built by midpoint displacement: `Generations` rounds (at most 8; above that or
// below 0 nothing is built and the line is emptied) each split every segment of the round before
// at its middle, moved off the line by up to the offset (first `ChaosFactor` of the bolt's
// length, halved each round): across the line within the view plane when the main camera is
// orthographic (both ends then at the nearer depth), else at a random angle around it. The line
// gets the 2^g + 1 points of the last round. The material is a sprite sheet of `Rows` x `Columns`
// frames (its main texture scale one frame); each redraw shows the next frame by `AnimationMode`:
// 0 the first, 1 a random one, 2 looping, 3 ping-pong (0, 1, 2, 3, 2, 1, 0, 1 ...). A sheet of no
// rows or columns counts as one. The random sequence starts from `Seed` (the engine's random
// number when 0), so a seeded bolt is the same on every run. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class LightningBoltLine final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMaxGenerations = 8;

    VexraEngine::GameObject* StartObject = nullptr;
    Vector3f StartPosition = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::GameObject* EndObject = nullptr;
    Vector3f EndPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t Generations = 6;
    float Duration = 0.05f;
    float timer = 0.0f;
    float ChaosFactor = 0.15f;
    bool ManualMode = false;
    int32_t Rows = 1;
    int32_t Columns = 1;
    int32_t AnimationMode = 3;
    int32_t Seed = 0;

    // The random state (xorshift), made from the seed at Start.
    uint64_t randomState = 0;
    VexraEngine::LineRenderer* lineRenderer = nullptr;
    // The segments, start and end a pair, two entries a segment; count the entries in use.
    cv::Array<Vector3f>* segments = nullptr;
    int32_t segmentCount = 0;
    int32_t startIndex = 0;
    Vector2f textureScale = Vector2f(1.0f, 1.0f);
    cv::Array<Vector2f>* frameOffsets = nullptr;
    int32_t frameIndex = 0;
    int32_t frameDirection = 1;
    bool orthographic = false;

    void Start();
    void Update();
    void Trigger();
    void UpdateFromMaterialChange();

    // A double in [0, 1) and an integer in [0, count) of the bolt's random sequence.
    double NextDouble();
    int32_t NextInt(int32_t count);

    CV_CLASS(LightningBoltLine, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(StartObject, StartPosition, EndObject, EndPosition, Generations, Duration, ChaosFactor,
                           ManualMode, Rows, Columns, AnimationMode, Seed),
             CV_NONSERIALIZED(timer, randomState, lineRenderer, segments, segmentCount, startIndex, textureScale,
                              frameOffsets, frameIndex, frameDirection, orthographic),
             CV_METHODS(Start, Update, Trigger, UpdateFromMaterialChange));

private:
    void Generate(Vector3f start, Vector3f end, int32_t generations, float offset);
    void AddSegment(Vector3f start, Vector3f end);
    Vector3f RandomVector(Vector3f start, Vector3f end, float offset);
    void UpdateLineRenderer();
    void ChooseFrame();
    void RefreshOrthographic();
};
}  // namespace Game

// The marker layer's scripted run (FieldMarkerRun.h).
#include "Game/Flow/Runs/FieldMarkerRun.h"

#include <cstdio>
#include <string>

#include "Game/Battle/CellAction.h"
#include "Game/Flow/Field/FieldMarkerMesh.h"
#include "Game/Flow/Scene/GameSceneManager.h"

namespace Game
{
namespace
{
void Log(const std::string& text) { VexraEngine::Debug::Log(cv::Str(("FieldMarkers: " + text).c_str())); }
}  // namespace

// Both steps fire on an exact frame match, so outside those two frames Update costs one
// comparison. The fade is tested first and returns: with buildFrame and fadeFrame both 3, the
// layer fades and no plan is built.
void FieldMarkerRun::Update()
{
    const int32_t frame = VexraEngine::Time::get_frameCount();
    if (frame != buildFrame && frame != fadeFrame)
        return;
    auto* markers = VexraEngine::Object::FindObjectOfType<ProceduralMeshBehaviour>();
    if (markers == nullptr)
    {
        Log("no marker layer in the scene");
        return;
    }
    if (frame == fadeFrame)
    {
        markers->FadeOut();
        Log("fade out");
        return;
    }
    GameSceneManager* grid = GameSceneManager::GetInstance();
    grid->ScanField(nullptr);
    auto* plan = cv::New<cv::List<CellAction*>>();
    // The triples are ASCII: anything else reads as a bad triple.
    std::string text;
    for (int32_t i = 0; !cells.IsNull() && i < cells.Length(); ++i)
        text.push_back(cells.Chars()[i] < 128 ? char(cells.Chars()[i]) : '?');
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string triple = text.substr(start, end - start);
        int x = 0, y = 0, code = 0;
        char rest = 0;
        // The trailing %c catches leftovers after the third number. "4,2,1" fills three values and
        // passes, "4,2,1x" fills four and "4,2" only two, so both of those are refused.
        if (std::sscanf(triple.c_str(), "%d,%d,%d%c", &x, &y, &code, &rest) == 3)
            plan->Add(CellAction::Make(GridCell{x, y}, code));
        else if (!triple.empty())
            Log("'" + triple + "' is not x,y,code; skipped");
        // For the last triple end is text.size(), so start lands past it and the loop stops. A
        // trailing or doubled ';' gives an empty triple, which is dropped without a log line.
        start = end + 1;
    }
    markers->BuildFromActions(plan);
    // A square takes four vertices of the marker mesh, so 12 vertices are logged as 3 squares.
    const int32_t squares = markers->MarkerMesh != nullptr ? markers->MarkerMesh->get_vertexCount() / 4 : 0;
    Log(std::to_string(plan->get_Count()) + " cells, " + std::to_string(squares) + " squares");
}
}  // namespace Game

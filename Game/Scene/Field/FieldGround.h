#pragma once
// The ground of a map prefab the content tool writes (Samples/Game/Tools/make-field-content.py):
// the prefab holds one tile, the first child of the object carrying this behaviour, on the corner
// cell (fromX, fromY); at Awake the behaviour copies that tile onto every other cell of the
// rectangle fromX..toX by fromY..toY (both ends included) except the cells of the holes, each copy
// under the same parent, named as the tile, one cell further per step along x and y, its grid-cell
// component (SceneBehaviour08) set to its cell. The copies come in x order, then y (the tile
// first), as a prefab written tile by tile would hold them. A map thus stores one tile instead of
// hundreds, and the field's scan finds the whole ground when the map is instantiated.
//
//     Tiles map_field_01
//     + Game.FieldGround fromX=15 fromY=15 toX=44 toY=44 holes="20,30,21,31 40,40,41,41"
//     Ground Tiles @-15,0,-15 layer=FieldObject
//     + Game.SceneBehaviour08 cellX=15 cellY=15
//
// holes: rectangles "x0,y0,x1,y1" (corners included) split by spaces. A hole word that is not four
// numbers is logged and ends the list; no child, or a rectangle of no cells, is logged and leaves
// the ground as it is. The copies made mark the behaviour built, so a copy of a built map makes
// none again. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class FieldGround final : public VexraEngine::MonoBehaviour
{
public:
    int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    cv::Str holes = cv::EmptyString();
    bool built = false;
    void Awake();
    // The ground's cells made now (the copies; the tile stands already): the Awake's work.
    void Build();
    CV_CLASS(FieldGround, VexraEngine::MonoBehaviour, CV_SERIALIZED(fromX, fromY, toX, toY, holes, built),
             CV_METHODS(Awake, Build));
};
}  // namespace Game

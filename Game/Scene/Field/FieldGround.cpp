// The generated map's ground (FieldGround.h).
#include "Game/Scene/Field/FieldGround.h"

#include <string>
#include <vector>

#include "Game/Common/NumberWords.h"
#include "Game/Scene/GridCellTile.h"

namespace Game
{
namespace
{
// The rectangles of a hole list; a word that is not four numbers ends it with one error line.
struct HoleRect
{
    // Both corners belong to the hole, so "20,30,21,31" takes out four cells; a rectangle whose
    // second corner lies below its first takes out none.
    int32_t x0, y0, x1, y1;
};

std::vector<HoleRect> ParseHoles(cv::Str text, VexraEngine::Object* context)
{
    std::vector<HoleRect> rects;
    std::string bad;
    for (const std::vector<int32_t>& r : ReadNumberWords(text, 4, bad))
        rects.push_back(HoleRect{r[0], r[1], r[2], r[3]});
    if (!bad.empty())
        VexraEngine::Debug::LogError(
            cv::Concat({cv::Str("FieldGround: the hole list \""), text, cv::Str("\" holds a word that is no rectangle")}), context);
    return rects;
}
}  // namespace

void FieldGround::Awake() { Build(); }

void FieldGround::Build()
{
    if (built)
        return;
    // Set before the checks below, so a call that stops on the error also counts as built and a
    // later Build does nothing.
    built = true;
    VexraEngine::Transform* own = get_transform();
    if (own->get_childCount() == 0 || toX < fromX || toY < fromY)
    {
        VexraEngine::Debug::LogError(cv::Str("FieldGround: no tile to copy or no cell to cover; the ground stays as it is"),
                                     this);
        return;
    }
    const std::vector<HoleRect> rects = ParseHoles(holes, this);
    VexraEngine::Transform* tile = own->GetChild(0);
    // Copies are placed relative to the corner tile: with fromX 15 and the tile at x -15, the copy
    // for cell x 17 stands at x -13.
    const Vector3f origin = tile->get_localPosition();
    const cv::Str name = tile->get_name();
    for (int32_t x = fromX; x <= toX; ++x)
        for (int32_t y = fromY; y <= toY; ++y)
        {
            // The first tile itself stands on this cell, so a copy would double it. The test comes
            // before the holes, so a hole over the corner leaves that tile in place.
            if (x == fromX && y == fromY)
                continue;
            bool hole = false;
            for (const HoleRect& r : rects)
                hole = hole || (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1);
            if (hole)
                continue;
            auto* copy = VexraEngine::Object::Instantiate(tile->get_gameObject(), own);
            copy->set_name(name);
            VexraEngine::Transform* t = copy->get_transform();
            // The cell's y runs along the local z axis; the height stays that of the first tile.
            t->set_localPosition(origin + Vector3f(static_cast<float>(x - fromX), 0.0f, static_cast<float>(y - fromY)));
            if (auto* cell = copy->GetComponent<SceneBehaviour08>())
                cell->SetCell(x, y);
        }
}
}  // namespace Game

#pragma once
// The focus spotlight's shade: a kit sprite that darkens its whole rectangle but a hole, the hole
// set by `border` (left, bottom, right, top: the distances in interface units from the rectangle's
// sides to the hole's). It draws up to four quads of its sprite (below, above, left and right of
// the hole; an empty one is skipped); a border of 0 on every side leaves the whole rectangle open
// (no quad), as the spotlight starts. Borders that cross are drawn as if they met. Main thread only.
#include "Game/Common/GameNamespace.h"

#include <vector>

#include "Kits/Corvic/Class.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
class FocusShade final : public NGUI::UISprite
{
public:
    Vector4f border = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    Vector4f get_border() const { return border; }
    // Marks the shade changed when the border differs.
    void set_border(Vector4f value);
    // The hole in the widget's own space: left, bottom, right, top.
    Vector4f GetHole() const;
    void OnFill(std::vector<NGUI::SpriteQuad>& quads) override;

    CV_CLASS(FocusShade, NGUI::UISprite, CV_SERIALIZED(border), CV_METHODS(get_border, set_border));
};
}  // namespace Game

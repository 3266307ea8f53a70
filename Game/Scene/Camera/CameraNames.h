#pragma once
// The content names the field camera's follow controller uses: the auxiliary object it follows a
// bare point with, the tag of the play controller's object (the play controller's own tag) and the
// sprite-name prefix of the zoom button's icon (the prefix followed by the zoom level, 0 to 2).
namespace Game::CameraNames
{
inline constexpr const char kFreeTargetName[] = "CameraFreeTarget";
inline constexpr const char kControllerTag[] = "PlayController";
inline constexpr const char kZoomSpritePrefix[] = "icon_zoom_";
}  // namespace Game::CameraNames

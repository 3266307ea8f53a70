#pragma once
// The content names the field camera's follow controller uses: the auxiliary object it follows a
// bare point with, the tag of the play controller's object (the play controller's own tag) and the
// sprite-name prefix of the zoom button's icon (the prefix followed by the zoom level, 0 to 2).
#include <cstdint>

namespace Game::CameraNames
{
inline constexpr const char kFreeTargetName[] = "CameraFreeTarget";
inline constexpr const char kControllerTag[] = "PlayController";
inline constexpr const char kZoomSpritePrefix[] = "icon_zoom_";

// The free-fly camera (CameraFovZoom.h): its two tween paths, the input axes it reads and its keys
// (key codes: letters are their lower-case character codes).
inline constexpr char16_t kFlyPathName[] = u"CameraFlyPath";
inline constexpr char16_t kFlyTargetPathName[] = u"CameraFlyTargetPath";
inline constexpr char16_t kZoomAxis[] = u"Mouse ScrollWheel";
inline constexpr char16_t kLookAxisX[] = u"Mouse X";
inline constexpr char16_t kLookAxisY[] = u"Mouse Y";
inline constexpr int32_t kRollForwardKey = 'e';
inline constexpr int32_t kRollBackKey = 'q';
inline constexpr int32_t kStrafeLeftKey = 'a';
inline constexpr int32_t kStrafeRightKey = 'd';
inline constexpr int32_t kForwardKey = 'w';
inline constexpr int32_t kBackKey = 's';
inline constexpr int32_t kUpKey = 'r';
inline constexpr int32_t kDownKey = 'f';
inline constexpr int32_t kLookLockKey = 304;  // Left Shift
}  // namespace Game::CameraNames

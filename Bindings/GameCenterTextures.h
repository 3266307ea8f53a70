#pragma once
// The social gaming service's images as engine textures: what a script receives where the
// service hands over an image record (the local user's image, a player's photo, an achievement
// description's image).
//
//     ::Texture2D* photo = MakeGameCenterTexture(record);        // main thread
//     invocation.AddObject(Scripting::WrapperForObject(photo));  // the script's Texture2D
//
// Contract:
// - A blank record (no PNG bytes) gives a new 76 x 76 texture in ARGB32 (texture format 5), its
//   texels the fill of any new texture.
// - A record with PNG bytes gives a texture of the record's size in ARGB32 filled by the engine's
//   PNG decoder (the decoded picture's own size then holds). Bytes that do not decode are logged
//   as an error and leave the texture of the record's size blank.
// - A record size no texture can have (zero, negative, above the largest side) is logged and
//   gives the blank 76 x 76 texture instead: the script always gets a usable texture.
// - Main thread. The texture is a new engine object owned by the object model (destroyed like any
//   texture a script made); never null.
#include "Runtime/GameCenter/GameCenterPlatform.h"

class Texture2D;

Texture2D* MakeGameCenterTexture(const GcImageRecord& image);

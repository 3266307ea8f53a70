#pragma once
// The encrypted preference store's stored form is the runtime's Base64 (Kits/Corvic/Base64.h):
// Game::Base64::Encode and Decode are its functions.
#include "Kits/Corvic/Base64.h"

namespace Game
{
namespace Base64 = cv::Base64;
}  // namespace Game

#pragma once
// The encrypted preference store's cipher is the runtime's Rijndael with a 256-bit block, in CBC
// mode (Kits/Corvic/Rijndael.h).
#include "Kits/Corvic/Rijndael.h"

namespace Game
{
using Rijndael256Cbc = cv::Cryptography::Rijndael256Cbc;
}  // namespace Game

#pragma once
// SHA-1 digest of a byte range as 40 lowercase hexadecimal characters (the asset-bundle cache's
// names).
#include <cstddef>

#include "Runtime/Core/Containers/String.h"

core::string ComputeSHA1HexString(const void* data, size_t length);

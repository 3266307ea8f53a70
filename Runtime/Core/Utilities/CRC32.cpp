#include "Runtime/Core/Utilities/CRC32.h"

#include <zlib.h>

namespace CRC32
{
uint32_t Update(uint32_t state, const void* data, size_t length)
{
    // zlib keeps its running value complemented (it complements on entry and on exit), so the
    // raw state goes in and comes out complemented. zlib answers its initial value for a null
    // buffer, which is why zero bytes return before it is called.
    if (length == 0)
        return state;
    return ~static_cast<uint32_t>(crc32_z(~static_cast<uLong>(state) & 0xFFFFFFFFu,
                                          static_cast<const Bytef*>(data), length));
}
}  // namespace CRC32

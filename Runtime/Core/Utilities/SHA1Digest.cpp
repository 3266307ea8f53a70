/*
 * Hashes a byte range in one pass with Nettle and returns the digest as hexadecimal text.
 */
#include "Runtime/Core/Utilities/SHA1Digest.h"

#include <nettle/sha1.h>

#include "Runtime/Core/Containers/StringUtility.h"

core::string ComputeSHA1HexString(const void* data, size_t length)
{
    sha1_ctx context;
    sha1_init(&context);
    // An empty range never touches data, which may then be null.
    if (length != 0)
        sha1_update(&context, length, static_cast<const uint8_t*>(data));
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof(digest), digest);
    return BytesToHexString(digest, sizeof(digest));
}

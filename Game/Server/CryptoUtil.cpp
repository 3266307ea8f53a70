/*
 * Computes MD5 digests with nettle and returns them as hexadecimal text. Both public methods throw
 * on null before touching the input, then pass a pointer and a byte count to Md5Hex, which does
 * the hashing and the formatting. Text is encoded as UTF-8 first, so its digest covers those bytes
 * and not the UTF-16 units it is held in.
 */
#include "Game/Server/CryptoUtil.h"

#include <nettle/md5.h>

#include <string>

#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
cv::Str Md5Hex(const uint8_t* data, size_t length)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, length, data);
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    char16_t text[2 * MD5_DIGEST_SIZE];
    for (size_t i = 0; i < MD5_DIGEST_SIZE; ++i)
    {
        // High four bits first, so the byte 0x9c becomes "9c". The buffer gets no terminator,
        // which is why NewString is given the length.
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return cv::Str(cv::NewString(text, 2 * MD5_DIGEST_SIZE));
}
}  // namespace

cv::Str CryptoUtil::Md5HexOfBytes(cv::Array<uint8_t>* bytes)
{
    if (bytes == nullptr)
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: buffer"));
    return Md5Hex(bytes->Elements(), static_cast<size_t>(bytes->Length()));
}

cv::Str CryptoUtil::Md5HexOfText(cv::Str text)
{
    if (text.Get() == nullptr)
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: s"));
    std::string utf8;
    AppendUTF8(utf8, text.Chars(), text.Length());
    return Md5Hex(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
}
}  // namespace Game

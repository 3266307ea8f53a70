#pragma once
// Text digests of the server layer: the MD5 of bytes or of a text's UTF-8 bytes as 32 lower-case
// hexadecimal digits. Stateless; every digest object lives for one call.
//
//     cv::Str sum = Game::CryptoUtil::Md5HexOfText(CV_LIT(u"abc"));  // "900150983cd24fb0d6963f7d28e17f72"
//
// A null text or array raises ArgumentNullException.
#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class CryptoUtil final : public System::Object
{
public:
    static cv::Str Md5HexOfBytes(cv::Array<uint8_t>* bytes);
    static cv::Str Md5HexOfText(cv::Str text);
    static cv::Str Md5HexUtf8(cv::Str text) { return Md5HexOfText(text); }

    CV_CLASS(CryptoUtil, System::Object);
};
}  // namespace Game

#pragma once
// DES in CBC mode with PKCS #7 padding over byte strings, shared by the digest utilities and the
// text cipher. Wrong key or vector sizes, weak keys and bad padding raise
// System.Security.Cryptography.CryptographicException.
#include <string>

namespace Game::DesBlocks
{
std::string Encrypt(const std::string& key, const std::string& vector, std::string plain);
std::string Decrypt(const std::string& key, const std::string& vector, const std::string& cipher);
}  // namespace Game::DesBlocks

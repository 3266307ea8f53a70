#pragma once
// The player preferences' strings as UTF-8 bytes, for native callers that keep large texts in
// them (the encrypted preference store's Base64): VexraEngine.PlayerPrefs takes and gives managed
// texts, so a set and a get of such a value would each make a large managed text and convert it
// again. These calls reach the same store under the same store keys (a key is mapped as
// VexraEngine.PlayerPrefs maps it) and store the same strings.
//
//     VexraEngine::PlayerPrefsBytes::SetString(CV_LIT(u"vxp.name"), std::move(base64));
//     std::string stored;
//     VexraEngine::PlayerPrefsBytes::GetString(CV_LIT(u"vxp.name"), stored);
//
// The engine installs the store's byte form with its internal calls (Bindings); until then, or
// after Install(nullptr), the calls go through VexraEngine.PlayerPrefs' managed members with the
// same result. Main thread, as VexraEngine.PlayerPrefs.
#include <string>

#include "Kits/Corvic/String.h"

namespace VexraEngine::PlayerPrefsBytes
{
struct Store
{
    // Takes the bytes over.
    void (*setString)(System::String* key, std::string&& value);
    // The stored string into `value` (its buffer reused); empty when the key holds no string.
    void (*getString)(System::String* key, std::string& value);
};

// `store` outlives its use; null goes back to the managed members.
void Install(const Store* store);

void SetString(cv::Str key, std::string value);
// `value` is the stored string, or empty when the key holds no string (as
// VexraEngine.PlayerPrefs.GetString with the empty text as default).
void GetString(cv::Str key, std::string& value);
}  // namespace VexraEngine::PlayerPrefsBytes

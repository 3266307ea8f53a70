/*
 * Moves preference strings between native callers and the store as UTF-8, by way of the installed
 * function table or, while none is set, the managed members. Both calls read the table pointer
 * once, so a change made by Install takes effect from the next call.
 */
#include "ScriptingAPI/PlayerPrefsBytes.h"

#include <atomic>
#include <cstdlib>

#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine::PlayerPrefsBytes
{
namespace
{
// Constant-initialized, so a call made during static initialization already sees null and takes
// the managed path.
constinit std::atomic<const Store*> s_Store{nullptr};

// The UTF-8 of a managed text (the fallback's read; the stored strings hold no U+0000).
std::string Utf8Of(const cv::Str& text)
{
    char* utf8 = text.IsNull() ? nullptr : cv::StringToUTF8Malloc(text.Get());
    std::string bytes = utf8 != nullptr ? std::string(utf8) : std::string();
    std::free(utf8);
    return bytes;
}
}  // namespace

// The release store pairs with the acquire loads below: a thread that sees the pointer also sees
// the table filled in before it.
void Install(const Store* store) { s_Store.store(store, std::memory_order_release); }

void SetString(cv::Str key, std::string value)
{
    if (const Store* store = s_Store.load(std::memory_order_acquire))
        return store->setString(key.Get(), std::move(value));
    PlayerPrefs::SetString(key, cv::Str(cv::NewStringUTF8(value.data(), value.size())));
}

void GetString(cv::Str key, std::string& value)
{
    if (const Store* store = s_Store.load(std::memory_order_acquire))
        return store->getString(key.Get(), value);
    value = Utf8Of(PlayerPrefs::GetString(key, CV_LIT(u"")));
}
}  // namespace VexraEngine::PlayerPrefsBytes

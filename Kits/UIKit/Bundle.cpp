/*
 * Loads a bundle's property list once, at construction, and answers typed look-ups from it. The
 * parsed value replaces the stored dictionary only after it proves to be a dictionary, so on
 * failure look-ups still work on the empty default and return their fallbacks.
 */
#include "Kits/UIKit/Bundle.h"

namespace uikit
{
Bundle::Bundle(std::string path) : m_Path(std::move(path))
{
    PropertyValue info;
    std::string error;
    bool missing = false;
    if (!ReadPropertyListFile(m_Path + "/Info.plist", info, error, &missing))
    {
        // An absent file leaves the load error empty; only a file that exists but cannot be read
        // sets it.
        if (!missing)
            m_LoadError = "Info.plist: " + error;
        return;
    }
    if (info.GetKind() != PropertyValue::Kind::Dictionary)
    {
        m_LoadError = "Info.plist: the top level is not a dictionary";
        return;
    }
    m_Info = std::move(info);
}

int64_t Bundle::GetInfoInteger(const char* key, int64_t fallback) const
{
    const PropertyValue* value = m_Info.Find(key);
    if (value == nullptr)
        return fallback;
    if (value->GetKind() == PropertyValue::Kind::Integer || value->GetKind() == PropertyValue::Kind::Boolean)
        return value->GetInteger();
    return fallback;
}

std::string Bundle::GetInfoString(const char* key, const char* fallback) const
{
    const PropertyValue* value = m_Info.Find(key);
    return value != nullptr && value->GetKind() == PropertyValue::Kind::String ? value->GetString()
                                                                              : std::string(fallback);
}

Bundle& Bundle::Main()
{
    static Bundle bundle;
    return bundle;
}
}  // namespace uikit

#pragma once
// The application bundle: its folder and its "Info.plist" (the application's property list).
// A bundle without the file, or with one that does not hold a dictionary, has an empty info
// dictionary and its load error says why (the shell logs it).
#include <cstdint>
#include <string>

#include "Kits/UIKit/PropertyList.h"

namespace uikit
{
class Bundle
{
public:
    Bundle() = default;
    explicit Bundle(std::string path);

    const std::string& GetPath() const { return m_Path; }
    const PropertyValue& GetInfoDictionary() const { return m_Info; }
    // Empty when "Info.plist" was read (or is absent).
    const std::string& GetLoadError() const { return m_LoadError; }

    // The integer under the key (booleans read as 0 or 1), or the fallback.
    int64_t GetInfoInteger(const char* key, int64_t fallback) const;
    // The string under the key, or the fallback.
    std::string GetInfoString(const char* key, const char* fallback) const;

    // The bundle of the running application (set once by the shell's start).
    static Bundle& Main();

private:
    std::string m_Path;
    PropertyValue m_Info = PropertyValue::Dictionary();
    std::string m_LoadError;
};
}  // namespace uikit

#pragma once
// User defaults: a typed key/value store (integers, reals, booleans, strings, data, arrays,
// dictionaries) over three domains, looked up in this order:
//   - the argument domain: "-Key value" pairs of the command line (read-only; a value that reads
//     fully as an integer or a real is one, else a string);
//   - the application's domain: persistent, in "<folder>/<name>.plist" (the shell passes the
//     sandbox's Library/Preferences folder and the bundle identifier);
//   - the global domain (read-only): "AppleLanguages", an array of one language made from LANG
//     ("de_CH.UTF-8" -> "de-CH"; empty for an unset LANG, "C" or "POSIX").
//
//     uikit::UserDefaults defaults(folder, "com.example.game");
//     defaults.SetInteger("best", 7);
//     defaults.Synchronize();        // temporary file, fsync, rename, fsync of the folder
//
// The file is read when the store is made: a missing file gives an empty domain; a damaged one
// (truncated, garbage, not a dictionary) gives an empty domain and one warning through the
// kit's diagnostic handler (Diagnostics.h), and the next Synchronize replaces it. Synchronize writes only after a change;
// the file (mode 0600) is replaced whole by a rename, so a process stopped at any point leaves
// either the previous file or the new one, never a mix. The temporary file it may leave behind
// is never read and the next Synchronize overwrites it.
//
// Thread-safe: every operation holds the store's mutex.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Kits/UIKit/PropertyList.h"

namespace uikit
{
class UserDefaults
{
public:
    UserDefaults(std::string folder, std::string name);

    // The process's store, made by ConfigureStandard (before that, a store with no file).
    static UserDefaults& Standard();
    static void ConfigureStandard(std::string folder, std::string name, int argc, const char* const* argv,
                                  const char* lang);

    void SetArgumentDomain(int argc, const char* const* argv);
    void SetLanguagesFromLocale(const char* lang);

    // None when no domain holds the key.
    PropertyValue ValueForKey(const std::string& key) const;
    // The string of the first domain holding the key, copied into `value` (whose buffer is
    // reused); false, and `value` untouched, when that value is not a string or no domain holds
    // the key. For large strings read often: ValueForKey copies the whole value.
    bool CopyString(const std::string& key, std::string& value) const;
    void SetValue(const std::string& key, PropertyValue value);
    void SetInteger(const std::string& key, int64_t value) { SetValue(key, PropertyValue::Integer(value)); }
    void SetReal(const std::string& key, double value) { SetValue(key, PropertyValue::Real(value)); }
    void SetString(const std::string& key, std::string value) { SetValue(key, PropertyValue::String(std::move(value))); }
    void RemoveObject(const std::string& key);
    // The application domain's keys, in the dictionary's (sorted) order.
    std::vector<std::string> ApplicationKeys() const;
    // All three domains merged (arguments over the application over the global domain).
    PropertyValue DictionaryRepresentation() const;

    // Writes the application domain when it changed; false (with a warning) when the write failed,
    // and the change stays pending.
    bool Synchronize();
    const std::string& GetPath() const { return m_Path; }

    // For fault tests of the write: called with 1 after the temporary file is written and
    // flushed, before the rename.
    using SynchronizeStepHook = void (*)(int32_t step);
    static void SetSynchronizeStepHook(SynchronizeStepHook hook);

private:
    void Load();

    mutable std::mutex m_Mutex;
    std::string m_Folder;
    std::string m_Path;
    PropertyValue m_Arguments = PropertyValue::Dictionary();
    PropertyValue m_Application = PropertyValue::Dictionary();
    PropertyValue m_Global = PropertyValue::Dictionary();
    bool m_Dirty = false;
};
}  // namespace uikit

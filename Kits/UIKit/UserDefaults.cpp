/*
 * Keeps preferences in three dictionaries, of which just the application one is loaded from and
 * saved to a property list file. Reads walk the dictionaries in order of precedence and stop at
 * the first that holds the key. Changes touch memory and set m_Dirty; Synchronize later encodes
 * the application dictionary and swaps it in through a temporary file. One mutex per store guards
 * the dictionaries and the flag, while the process-wide slot and the step hook sit outside it.
 */
#include "Kits/UIKit/UserDefaults.h"

#include "Kits/UIKit/Diagnostics.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace uikit
{
namespace
{
UserDefaults::SynchronizeStepHook s_StepHook = nullptr;

void Warn(const std::string& text) { ReportDiagnostic(text.c_str()); }

// Tries the narrowest type first. "7" becomes an integer; "7.5" stops strtoll at the dot and
// becomes a real; an integer too large for long long sets errno and also falls through to a real.
// "inf" parses but is not finite, so it stays a string.
PropertyValue ArgumentValue(const char* text)
{
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so a stale value
    // would reject a good number.
    errno = 0;
    const long long integer = std::strtoll(text, &end, 10);
    if (text[0] != '\0' && *end == '\0' && errno == 0)
        return PropertyValue::Integer(integer);
    errno = 0;
    const double real = std::strtod(text, &end);
    if (text[0] != '\0' && *end == '\0' && errno == 0 && std::isfinite(real))
        return PropertyValue::Real(real);
    return PropertyValue::String(text);
}

// Creates the folder and its missing parents (mode 0700).
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    // Starting at 1 keeps a leading slash from yielding an empty path: "/a/b" makes "/a", then
    // "/a/b".
    for (size_t at = 1; at <= folder.size(); ++at)
    {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also what mkdir gives when a plain file has the name, so the result must be
    // checked to be a folder.
    struct stat info{};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// write may take fewer bytes than asked, so the loop resumes after the part already written, and
// repeats a call interrupted by a signal.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

std::unique_ptr<UserDefaults>& StandardSlot()
{
    static std::unique_ptr<UserDefaults> standard;
    return standard;
}
}  // namespace

UserDefaults::UserDefaults(std::string folder, std::string name) : m_Folder(std::move(folder))
{
    // An empty folder or name leaves m_Path empty, which makes the store memory-only: Load and
    // Synchronize then return early.
    if (!m_Folder.empty() && !name.empty())
        m_Path = m_Folder + "/" + name + ".plist";
    Load();
}

UserDefaults& UserDefaults::Standard()
{
    std::unique_ptr<UserDefaults>& slot = StandardSlot();
    if (slot == nullptr)
        slot = std::make_unique<UserDefaults>(std::string(), std::string());
    return *slot;
}

void UserDefaults::ConfigureStandard(std::string folder, std::string name, int argc, const char* const* argv,
                                     const char* lang)
{
    auto store = std::make_unique<UserDefaults>(std::move(folder), std::move(name));
    store->SetArgumentDomain(argc, argv);
    store->SetLanguagesFromLocale(lang);
    // The new store is filled before it takes the slot. The move destroys the previous one, so
    // references obtained earlier from Standard() must no longer be used.
    StandardSlot() = std::move(store);
}

void UserDefaults::SetSynchronizeStepHook(SynchronizeStepHook hook) { s_StepHook = hook; }

// Runs from the constructor, before the store can be shared, and so takes no lock. On each early
// return m_Application stays the empty dictionary it was initialised to.
void UserDefaults::Load()
{
    if (m_Path.empty())
        return;
    PropertyValue stored;
    std::string error;
    bool missing = false;
    if (!ReadPropertyListFile(m_Path, stored, error, &missing))
    {
        if (!missing)
            Warn("Preferences file '" + m_Path + "' cannot be read (" + error + "); starting with empty preferences");
        return;
    }
    if (stored.GetKind() != PropertyValue::Kind::Dictionary)
    {
        Warn("Preferences file '" + m_Path + "' does not hold a dictionary; starting with empty preferences");
        return;
    }
    m_Application = std::move(stored);
}

void UserDefaults::SetArgumentDomain(int argc, const char* const* argv)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Arguments = PropertyValue::Dictionary();
    // The argument after a key is taken as its value even if it starts with a dash: "-x -5" stores
    // -5 under "x". Arguments that are not keys are passed over singly, and a repeated key keeps
    // its last value.
    for (int i = 1; i + 1 < argc; ++i)
    {
        const char* key = argv[i];
        if (key == nullptr || key[0] != '-' || key[1] == '\0' || argv[i + 1] == nullptr)
            continue;
        m_Arguments.GetDictionary()[key + 1] = ArgumentValue(argv[i + 1]);
        ++i;
    }
}

void UserDefaults::SetLanguagesFromLocale(const char* lang)
{
    std::string language = lang != nullptr ? lang : "";
    // Drops the encoding and modifier: "sr_RS@latin" ends up as "sr-RS", and "C.UTF-8" becomes
    // "C", which gives an empty array. With neither mark present, the whole string is kept.
    language = language.substr(0, language.find_first_of(".@"));
    std::vector<PropertyValue> languages;
    if (!language.empty() && language != "C" && language != "POSIX")
    {
        for (char& c : language)
            if (c == '_')
                c = '-';
        languages.push_back(PropertyValue::String(language));
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Global.GetDictionary()["AppleLanguages"] = PropertyValue::Array(std::move(languages));
}

PropertyValue UserDefaults::ValueForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const PropertyValue* domain : {&m_Arguments, &m_Application, &m_Global})
        if (const PropertyValue* value = domain->Find(key))
            return *value;
    return PropertyValue();
}

// The first domain holding the key decides, whatever its type: with "-name 7" on the command line
// the integer hides a stored string, and the result is false.
bool UserDefaults::CopyString(const std::string& key, std::string& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const PropertyValue* domain : {&m_Arguments, &m_Application, &m_Global})
        if (const PropertyValue* found = domain->Find(key))
        {
            if (found->GetKind() != PropertyValue::Kind::String)
                return false;
            value.assign(found->GetString());
            return true;
        }
    return false;
}

void UserDefaults::SetValue(const std::string& key, PropertyValue value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (value.IsNone())
        m_Application.GetDictionary().erase(key);
    else
        m_Application.GetDictionary()[key] = std::move(value);
    // Set even when the new value equals the old one, so the next Synchronize writes the file
    // again.
    m_Dirty = true;
}

void UserDefaults::RemoveObject(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Application.GetDictionary().erase(key) != 0)
        m_Dirty = true;
}

std::vector<std::string> UserDefaults::ApplicationKeys() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> keys;
    for (const auto& entry : m_Application.GetDictionary())
        keys.push_back(entry.first);
    return keys;
}

PropertyValue UserDefaults::DictionaryRepresentation() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Merging runs from lowest to highest precedence, the reverse of a lookup, so that later
    // assignments overwrite earlier ones.
    PropertyValue merged = m_Global;
    for (const PropertyValue* domain : {&m_Application, &m_Arguments})
        for (const auto& [key, value] : domain->GetDictionary())
            merged.GetDictionary()[key] = value;
    return merged;
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Dirty || m_Path.empty())
        return true;
    std::string bytes;
    if (!EncodePropertyList(m_Application, bytes))
    {
        Warn("Preferences cannot be encoded; '" + m_Path + "' is left as it was");
        return false;
    }
    const auto fail = [&](const char* what, const std::string& temporary) {
        // errno is saved first because unlink may change it; callers must not disturb it between
        // the failed call and this one.
        const int code = errno;
        if (!temporary.empty())
            unlink(temporary.c_str());
        Warn("Preferences file '" + m_Path + "': " + what + " failed (" + std::strerror(code) + ")");
        return false;
    };
    if (!MakeFolders(m_Folder))
        return fail("creating the folder", std::string());
    // The temporary file sits beside the target because rename replaces atomically only within one
    // file system.
    const std::string temporary = m_Path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail("creating the temporary file", std::string());
    // fchmod is needed as the mode given to open applies just to a newly created file, not to a
    // leftover one. fsync comes before the rename so the final name cannot come to refer to data
    // that is not yet on disk.
    if (fchmod(fd, 0600) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0)
    {
        const int code = errno;
        close(fd);
        errno = code;
        return fail("writing", temporary);
    }
    if (close(fd) != 0)
        return fail("writing", temporary);
    // The hook runs with m_Mutex held, so it must not call this store's locking methods, or it
    // would deadlock.
    if (s_StepHook != nullptr)
        s_StepHook(1);
    if (rename(temporary.c_str(), m_Path.c_str()) != 0)
        return fail("replacing the file", temporary);
    // Flushing the folder makes the rename itself durable. A failure here is ignored, since the
    // file has already been replaced.
    const int folder = open(m_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        fsync(folder);
        close(folder);
    }
    m_Dirty = false;
    return true;
}
}  // namespace uikit

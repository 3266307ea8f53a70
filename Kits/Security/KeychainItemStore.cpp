/*
 * Keeps one keychain item in memory as a map of texts and on disk as a property list. The
 * constructor fixes the item's path and loads the file if it belongs to the identifier;
 * SetAttribute changes the map and has Write replace the whole file, undoing the change if that
 * fails. The path is taken once, so a later SetKeychainFolder affects only items opened after it.
 * The folder setting and the write counter are shared by all items, hence the mutex and the
 * atomic.
 */
#include "Kits/Security/KeychainItemStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Kits/UIKit/PropertyList.h"

namespace security
{
namespace
{
std::mutex g_FolderMutex;
std::string g_Folder;
std::atomic<int64_t> g_Writes{0};

std::string DefaultFolder()
{
    if (const char* folder = std::getenv("VEXRA_KEYCHAIN_FOLDER"); folder != nullptr && *folder != '\0')
        return folder;
    // A relative XDG_DATA_HOME is ignored, since the folder would then depend on the working
    // directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/')
        return std::string(data) + "/vexra/keychain";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.local/share/vexra/keychain";
}

// The item's file name: the identifier's bytes in hexadecimal, so that no identifier names
// another path; the access group, when there is one, after a dot.
std::string FileNameOf(const std::string& identifier, const std::string& accessGroup)
{
    // For example "ab" becomes "6162.item", and with the group "g" "6162.67.item". Hexadecimal
    // never contains a dot, so identifier and group cannot run into each other.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name;
    const auto hex = [&](const std::string& text) {
        // The bytes are taken as unsigned so that those above 127 still index the digits with 0 to
        // 15.
        for (const unsigned char c : text)
            name.push_back(kDigits[c >> 4]), name.push_back(kDigits[c & 15]);
    };
    hex(identifier);
    if (!accessGroup.empty())
        name.push_back('.'), hex(accessGroup);
    return name + ".item";
}

bool MakeFolder(const std::string& folder)
{
    for (size_t slash = 1; slash != std::string::npos;)
    {
        // Searching from the second character on skips the leading slash: "/a/b" makes "/a", then
        // "/a/b". The last round finds no slash, takes the whole path and ends the loop.
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

void Report(const std::string& path, const char* what)
{
    // Prints the current errno, so it has to be called before any other call can change it.
    std::fprintf(stderr, "Keychain item '%s': %s (%s)\n", path.c_str(), what, std::strerror(errno));
}
}  // namespace

void SetKeychainFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_FolderMutex);
    g_Folder = folder;
}

std::string GetKeychainFolder()
{
    std::lock_guard<std::mutex> lock(g_FolderMutex);
    return g_Folder.empty() ? DefaultFolder() : g_Folder;
}

int64_t KeychainItemStore::GetWriteCount() { return g_Writes.load(); }

KeychainItemStore::KeychainItemStore(std::string identifier, std::string accessGroup)
    : m_Identifier(std::move(identifier)), m_AccessGroup(std::move(accessGroup))
{
    m_Path = GetKeychainFolder() + "/" + FileNameOf(m_Identifier, m_AccessGroup);
    for (const char* key : {kAttrAccount, kAttrLabel, kAttrDescription, kAttrService, kValueData})
        m_Attributes[key] = std::string();
    // Service has to read as none, not as an empty text, until it is first written.
    m_Attributes.erase(kAttrService);
    m_Attributes[kAttrGeneric] = m_Identifier;
    uikit::PropertyValue item;
    std::string error;
    bool missing = false;
    if (!uikit::ReadPropertyListFile(m_Path, item, error, &missing))
    {
        if (!missing)
            std::fprintf(stderr, "Keychain item '%s' is damaged and reads as none: %s\n", m_Path.c_str(), error.c_str());
        return;
    }
    if (item.GetKind() != uikit::PropertyValue::Kind::Dictionary)
    {
        std::fprintf(stderr, "Keychain item '%s' is damaged and reads as none: not a dictionary\n", m_Path.c_str());
        return;
    }
    const uikit::PropertyValue* generic = item.Find(kAttrGeneric);
    if (generic == nullptr || generic->GetString() != m_Identifier)
        return;  // a file of another item under a colliding name is not this item
    // Stored texts replace the defaults, and unknown keys are kept and written back. A value of
    // another kind is skipped, so the next write drops it.
    for (const auto& [key, value] : item.GetDictionary())
        if (value.GetKind() == uikit::PropertyValue::Kind::String)
            m_Attributes[key] = value.GetString();
    m_Exists = true;
}

std::optional<std::string> KeychainItemStore::GetAttribute(const std::string& key) const
{
    const auto found = m_Attributes.find(key);
    if (found == m_Attributes.end())
        return std::nullopt;
    return found->second;
}

bool KeychainItemStore::SetAttribute(const std::string& key, const std::optional<std::string>& value)
{
    if (!value)
        return true;
    // This also holds for the defaults: setting the account of a new item to "" returns true and
    // creates no file.
    const auto found = m_Attributes.find(key);
    if (found != m_Attributes.end() && found->second == *value)
        return true;
    // Copied before the assignment overwrites it; none means the key was absent and must be erased
    // again on failure, not left empty.
    const std::optional<std::string> previous =
        found != m_Attributes.end() ? std::optional<std::string>(found->second) : std::nullopt;
    m_Attributes[key] = *value;
    if (Write())
        return true;
    if (previous)
        m_Attributes[key] = *previous;
    else
        m_Attributes.erase(key);
    return false;
}

bool KeychainItemStore::Write()
{
    uikit::PropertyValue item = uikit::PropertyValue::Dictionary();
    for (const auto& [key, value] : m_Attributes)
        item.GetDictionary()[key] = uikit::PropertyValue::String(value);
    std::string bytes;
    if (!uikit::EncodePropertyList(item, bytes))
        return false;
    const std::string folder = m_Path.substr(0, m_Path.rfind('/'));
    if (!MakeFolder(folder))
    {
        Report(folder, "the folder cannot be made");
        return false;
    }
    // In the same folder, so that the rename stays within one file system and replaces the item in
    // a single step.
    const std::string temporary = m_Path + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        Report(temporary, "cannot be created");
        return false;
    }
    size_t written = 0;
    // A write may take only part of the bytes or be interrupted by a signal, so it goes on from
    // where it stopped; any shortfall is caught by the size check below.
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // The mode given to open applies only to a file it creates, so a leftover temporary file needs
    // fchmod. The fsync comes before the rename so that the item's name never refers to data not
    // yet on disk.
    const bool synced = written == bytes.size() && fchmod(fd, 0600) == 0 && fsync(fd) == 0;
    // close stands first so that it runs on every path; the rename is reached only when all before
    // it succeeded.
    if (close(fd) != 0 || !synced || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        Report(m_Path, "cannot be written");
        unlink(temporary.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. Its result is not checked,
    // because the new file is already in place.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
    {
        fsync(dir);
        close(dir);
    }
    m_Exists = true;
    ++g_Writes;
    return true;
}
}  // namespace security

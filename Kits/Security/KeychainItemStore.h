#pragma once
// The keychain's generic-password items: attributes (texts by key) kept for an application beyond
// its installation. Each item is one file, mode 0600, in the keychain folder, which lies outside
// the sandbox so that clearing the sandbox (a reinstall) keeps it; a write replaces the file
// atomically (temporary file, fsync, rename).
//
//     security::KeychainItemStore item("com.example.game deviceid");   // opens; writes nothing
//     item.GetAttribute(security::kAttrService);                        // none before a write
//     item.SetAttribute(security::kAttrService, "4f1c...");             // written at once
//
// Opening an identifier without an item starts from the empty texts below and the identifier as
// kAttrGeneric. A write of none, or of the value already held, changes nothing. A damaged item
// file reads as no item (its fault goes to standard error) and is replaced by the next write.
// The folder is VEXRA_KEYCHAIN_FOLDER, else $XDG_DATA_HOME/vexra/keychain, else
// $HOME/.local/share/vexra/keychain (SetKeychainFolder overrides it, for tests). One thread at a
// time per item; no store object lives between operations.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace security
{
// Attribute keys.
inline constexpr const char kAttrGeneric[] = "generic";
inline constexpr const char kAttrService[] = "service";
inline constexpr const char kAttrAccount[] = "account";
inline constexpr const char kAttrLabel[] = "label";
inline constexpr const char kAttrDescription[] = "description";
inline constexpr const char kValueData[] = "data";

// The folder of the items ("" restores the default).
void SetKeychainFolder(const std::string& folder);
std::string GetKeychainFolder();

class KeychainItemStore
{
public:
    // The item whose kAttrGeneric is `identifier` (an access group is kept apart from the same
    // identifier without one).
    explicit KeychainItemStore(std::string identifier, std::string accessGroup = std::string());

    bool Exists() const { return m_Exists; }
    std::optional<std::string> GetAttribute(const std::string& key) const;
    // False when the item could not be written (the old file stays; the fault goes to standard
    // error); true also when nothing had to be written.
    bool SetAttribute(const std::string& key, const std::optional<std::string>& value);

    // Item files written by this process (tests check that an unchanged value writes nothing).
    static int64_t GetWriteCount();

private:
    bool Write();

    std::string m_Identifier, m_AccessGroup, m_Path;
    std::map<std::string, std::string> m_Attributes;
    bool m_Exists = false;
};
}  // namespace security

#pragma once
// Who and what this client is, as the server hears it: the device id (kept across launches and,
// through the keychain, across reinstallation), the platform code, the build text, the operating
// system's major version, the network hardware address and the text hash.
//
//     cv::Str id = Game::PlatformIdentity::GetDeviceId();
//
// The device id is the player preferences' stored id; else the keychain's (not copied into the
// preferences); else the first usable network hardware address (loopback and addresses whose
// bytes are all the same, such as "000000000000", are never used: they are shared by every
// install); else a new version-4 GUID, stored in the preferences and the keychain. A generated
// id is flagged in the preferences (1; 0 for a found one). The id is never written to the log.
// Main thread only.
#include <string>
#include <vector>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class PlatformIdentity final : public System::Object
{
public:
    // The preference keys of the id and of its generated flag.
    static constexpr const char16_t kDeviceIdKey[] = u"vexra.device.id";
    static constexpr const char16_t kGeneratedKey[] = u"vexra.device.id.generated";

    static cv::Str GetDeviceId();
    // A new GUID under the device id key (the keychain and the flag stay as they are).
    static void NewDeviceId();
    static int32_t PlatformCode() { return 2; }
    static cv::Str BuildText();
    // The number before the first dot of the operating system's text without its "Linux " prefix
    // ("11.4" gives 11); 0 when the text does not start with a digit.
    static float GetOsMajorVersion();
    static float ParseOsMajorVersion(cv::Str osText);
    // The first usable interface's hardware address as 12 upper-case hexadecimal digits, or "".
    static cv::Str GetNetworkAddress();
    // The MD5 hex digest of the text's UTF-8 bytes (null counts as empty).
    static cv::Str HashText(cv::Str text);

    // The interfaces' hardware addresses in the platform's order, loopback marked (tests replace
    // the system's list; null restores it).
    struct Interface
    {
        std::string hardwareAddress;  // raw bytes
        bool loopback = false;
    };
    using InterfaceSource = std::vector<Interface> (*)();
    static void SetInterfaceSource(InterfaceSource source);

    CV_CLASS(PlatformIdentity, System::Object);
};
}  // namespace Game

/*
 * Turns the property list and the device's idiom, size, scale and system level into a splash, and
 * keeps the one splash and the one indicator that can show at a time. MakeSplashSetup comes first,
 * since the shown orientation and the image file's name are worked out from its flags.
 * PresentSplashScreen runs the chain: setup, orientation, then an interface file name or a search
 * of the bundle folder. Globals here own both views until they are dismissed or stopped.
 */
#include "Classes/SplashScreen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/VexraViewControllers.h"
#include "Kits/UIKit/PropertyList.h"

namespace
{
// Either side may match, so turning the screen does not change the answer; the match is exact,
// with no tolerance.
bool HasBound(const uikit::Size& bounds, float points)
{
    return bounds.height == points || bounds.width == points;
}
}  // namespace

SplashSetup MakeSplashSetup(const uikit::PropertyValue& info, const SplashDevice& device)
{
    SplashSetup s;
    // A missing or non-array value leaves all four flags false; repeated or unknown names do no
    // harm, since a flag is only ever switched on here.
    if (const uikit::PropertyValue* list = info.Find("UISupportedInterfaceOrientations");
        list && list->GetKind() == uikit::PropertyValue::Kind::Array)
        for (const uikit::PropertyValue& item : list->GetArray())
        {
            if (item.GetKind() != uikit::PropertyValue::Kind::String)
                continue;
            const std::string& name = item.GetString();
            s.portrait |= name == "UIInterfaceOrientationPortrait";
            s.portraitUpsideDown |= name == "UIInterfaceOrientationPortraitUpsideDown";
            s.landscapeRight |= name == "UIInterfaceOrientationLandscapeRight";
            s.landscapeLeft |= name == "UIInterfaceOrientationLandscapeLeft";
        }
    const bool phone = device.idiom == 0;
    // Everything but a phone may turn, and so may a phone with a side of 736 or 812 points; a 375
    // by 667 phone may not.
    s.orientable = !phone || HasBound(device.bounds, 736) || HasBound(device.bounds, 812);
    const std::string storyboard = device.launchStoryboardName ? device.launchStoryboardName : "";
    s.usesLaunchInterfaceFile = device.ios8 && storyboard == (phone ? "LaunchScreen-iPhone" : "LaunchScreen-iPad");
    // Only an interface file can start in landscape; a launch image starts at 1 even when the list
    // allows landscape alone.
    s.defaultOrientation = s.usesLaunchInterfaceFile && !s.portrait && !s.portraitUpsideDown ? 3 : 1;
    if (!s.orientable)
    {
        if (s.portrait || s.portraitUpsideDown)
            s.landscapeRight = s.landscapeLeft = false;
        if (s.landscapeLeft && s.usesLaunchInterfaceFile)
        {
            // Reached only when no portrait is allowed. With both landscapes the right one wins
            // and the default stays 3; with the left alone it becomes 4.
            if (s.landscapeRight)
                s.landscapeLeft = false;
            else
                s.defaultOrientation = 4;
        }
    }
    return s;
}

uint32_t SplashSupportedOrientations(const SplashSetup& s)
{
    // Bit n stands for orientation n: portrait alone gives 2, both landscapes give 24.
    return (s.portrait ? 2u : 0u) | (s.portraitUpsideDown ? 4u : 0u) | (s.landscapeRight ? 8u : 0u) |
           (s.landscapeLeft ? 16u : 0u);
}

int32_t SplashShownOrientation(const SplashSetup& setup, int32_t controllerOrientation)
{
    return setup.orientable ? (controllerOrientation <= 4 ? controllerOrientation : 1) : setup.defaultOrientation;
}

std::string LaunchInterfaceFileName(int32_t idiom)
{
    return idiom == 0 ? "LaunchScreen-iPhone" : idiom == 1 ? "LaunchScreen-iPad" : "";
}

std::string CatalogLaunchImageName(const SplashDevice& device)
{
    if (device.idiom == 1)
        return "LaunchImage~iPad";
    if (device.idiom != 0)
        return "LaunchImage";
    for (const auto& [points, name] : {std::pair{568.0f, "LaunchImage~568h"}, std::pair{667.0f, "LaunchImage~667h"},
                                       std::pair{736.0f, "LaunchImage~736h"}, std::pair{812.0f, "LaunchImage~2436h"}})
        if (HasBound(device.bounds, points))
            return name;
    return "LaunchImage";
}

std::string LaunchImageFileName(const SplashSetup& s, const SplashDevice& device, int32_t o)
{
    const bool anyPortrait = s.portrait || s.portraitUpsideDown;
    const bool anyLandscape = s.landscapeRight || s.landscapeLeft;
    std::string orientation;
    if (s.orientable)
    {
        // The requested orientation counts only if the list allows its shape; otherwise portrait
        // is preferred. A request for 3 with a portrait-only list gives "-Portrait", and an empty
        // list gives "-Landscape".
        if ((o == 1 || o == 2) && anyPortrait)
            orientation = "-Portrait";
        else if ((o == 3 || o == 4) && anyLandscape)
            orientation = "-Landscape";
        else
            orientation = anyPortrait ? "-Portrait" : "-Landscape";
    }
    std::string version = device.ios7 ? "-700" : "";
    // A pad never goes above "@2x", and a scale between 1 and 2 rounds up to "@2x".
    const float s3 = std::min(device.scale, device.idiom == 1 ? 2.0f : 3.0f);
    std::string scale = s3 <= 1 ? "" : s3 <= 2 ? "@2x" : "@3x";
    char name[128];
    if (device.idiom == 1)
    {
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", version.c_str(), orientation.c_str(), scale.c_str());
        return name;
    }
    std::string size;
    if (HasBound(device.bounds, 568))
        size = "-568h";
    else if (HasBound(device.bounds, 667))
    {
        size = "-667h";
        // From this size up the version is fixed by the screen, whatever ios7 says; 568 keeps the
        // one chosen above.
        version = "-800";
        if (device.scale > 2)
            scale = "@2x";
    }
    else if (HasBound(device.bounds, 736))
    {
        size = "-736h";
        version = "-800";
    }
    else if (HasBound(device.bounds, 812))
    {
        size = "-2436h";
        version = "-1100";
        if (device.scale < 3)
            scale.clear();
    }
    // For example, 375 by 812 points at scale 3 in portrait gives
    // "LaunchImage-1100-Portrait-2436h@3x".
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", version.c_str(), orientation.c_str(), size.c_str(),
                  scale.c_str());
    return name;
}

std::string FindLaunchImage(const std::string& folder, const SplashSetup& setup, const SplashDevice& device,
                            int32_t orientation)
{
    struct stat st;
    // Before iOS 7 the first name is empty and skipped; otherwise the catalog name wins when both
    // files exist.
    for (const std::string& name :
         {device.ios7 ? CatalogLaunchImageName(device) : std::string(), LaunchImageFileName(setup, device, orientation)})
    {
        if (name.empty())
            continue;
        const std::string path = folder + "/" + name + ".png";
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return path;
    }
    return {};
}

namespace
{
std::unique_ptr<SplashScreen> g_Splash;
std::unique_ptr<uikit::View> g_Indicator;
}  // namespace

void PresentSplashScreen(uikit::Window& window, const std::string& bundleFolder, const uikit::PropertyValue& info,
                         const SplashDevice& device, int32_t controllerOrientation)
{
    if (g_Splash)
        return;
    g_Splash = std::make_unique<SplashScreen>(uikit::Rect{{0, 0}, device.bounds});
    SplashScreen& splash = *g_Splash;
    splash.setup = MakeSplashSetup(info, device);
    splash.view.SetContentScaleFactor(device.scale);
    if (splash.setup.orientable)
        splash.view.SetAutoresizingMask(18);
    window.AddSubview(&splash.view);
    window.BringSubviewToFront(&splash.view);
    splash.orientation = SplashShownOrientation(splash.setup, controllerOrientation);
    // The engine hears the start-up screen's size and orientation.
    const uikit::Size bounds = splash.view.GetBounds().size;
    // Points become pixels, with any fraction cut off: 375 by 667 at scale 2 is reported as 750 by
    // 1334.
    IOSUpdateSurfaceSize(static_cast<int32_t>(static_cast<uint32_t>(bounds.width * device.scale)),
                         static_cast<int32_t>(static_cast<uint32_t>(bounds.height * device.scale)), splash.orientation);
    if (splash.setup.usesLaunchInterfaceFile)
        splash.interfaceFile = LaunchInterfaceFileName(device.idiom);
    else
        splash.image = FindLaunchImage(bundleFolder, splash.setup, device, splash.orientation);
    // A splash that cannot turn with the device keeps its own orientation inside the controller's.
    ReorientView(controllerOrientation, splash.view, splash.orientation);
}

void DismissSplashScreen()
{
    // Goes first because the indicator may sit on the splash view, which must still exist when the
    // indicator is removed from it.
    StopActivityIndicator();
    // The view leaves the window as it goes.
    g_Splash.reset();
}

SplashScreen* GetSplashScreen()
{
    return g_Splash.get();
}

void StartActivityIndicator(uikit::View* parent, int32_t style)
{
    if (style < 0 || g_Indicator || !parent)
        return;
    constexpr float kSide = 37;  // the large indicator's size
    const uikit::Size b = parent->GetBounds().size;
    // Centred once, from the parent's size now: in 375 by 667 the origin is 169, 315.
    g_Indicator = std::make_unique<uikit::View>(uikit::Rect{{b.width / 2 - kSide / 2, b.height / 2 - kSide / 2}, {kSide, kSide}});
    parent->AddSubview(g_Indicator.get());
}

void StopActivityIndicator()
{
    if (!g_Indicator)
        return;
    // The parent was given only a raw pointer, so the view is detached before it is destroyed.
    g_Indicator->RemoveFromSuperview();
    g_Indicator.reset();
}

const uikit::View* GetActivityIndicator()
{
    return g_Indicator.get();
}

#pragma once
// The splash screen shown between launch and the game's first frame: the launch interface file or
// the launch image that fits the device, screen size, scale and orientation, with the orientations
// the application's property list allows; and the activity indicator shown over a view while
// loading.
//
//     SplashSetup setup = MakeSplashSetup(bundle.GetInfoDictionary(), device);
//     std::string image = LaunchImageFileName(setup, device, orientation);   // "LaunchImage-800-Portrait-736h@3x"
//
// Main thread.
#include <cstdint>
#include <string>

#include "Kits/UIKit/View.h"

namespace uikit
{
class Bundle;
class PropertyValue;
}  // namespace uikit

struct SplashDevice
{
    int32_t idiom = 0;  // 0 phone, 1 pad, others
    uikit::Size bounds;  // main screen, points
    float scale = 1;
    bool ios7 = true, ios8 = true;
    const char* launchStoryboardName = nullptr;  // "UILaunchStoryboardName", null when absent
};

struct SplashSetup
{
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;
    bool orientable = false;
    bool usesLaunchInterfaceFile = false;
    int32_t defaultOrientation = 1;
};

// The flags from "UISupportedInterfaceOrientations" and the starting orientation of a splash.
SplashSetup MakeSplashSetup(const uikit::PropertyValue& info, const SplashDevice& device);
uint32_t SplashSupportedOrientations(const SplashSetup& setup);
// The orientation the splash is shown in for the controller's orientation.
int32_t SplashShownOrientation(const SplashSetup& setup, int32_t controllerOrientation);
// "LaunchScreen-iPhone", "LaunchScreen-iPad" or empty.
std::string LaunchInterfaceFileName(int32_t idiom);
// The asset-catalog name tried first (iOS 7 and later).
std::string CatalogLaunchImageName(const SplashDevice& device);
// The image file's name without its ".png".
std::string LaunchImageFileName(const SplashSetup& setup, const SplashDevice& device, int32_t orientation);
// The launch image's path in the bundle folder: the catalog name, then the file name, each with
// ".png"; empty when neither exists.
std::string FindLaunchImage(const std::string& bundleFolder, const SplashSetup& setup, const SplashDevice& device,
                            int32_t orientation);

// The splash shown over the window from launch until the game view shows: a view of the screen's
// bounds brought to the front, with the launch interface file or image that fits and the
// orientation it is shown in. Presenting tells the engine the start-up screen size and
// orientation (IOSUpdateSurfaceSize), then turns the view into that orientation inside the
// controller's (ReorientView: a non-orientable splash keeps its default orientation).
struct SplashScreen
{
    uikit::View view;
    SplashSetup setup;
    int32_t orientation = 1;
    std::string interfaceFile;  // the launch interface file's name when it is used
    std::string image;          // else the launch image's path ("" when the bundle has none)
    explicit SplashScreen(uikit::Rect bounds) : view(bounds) {}
};
// A second present while one shows does nothing; the bundle folder is where the images are looked
// up; `controllerOrientation` is the root controller's interface orientation.
void PresentSplashScreen(uikit::Window& window, const std::string& bundleFolder, const uikit::PropertyValue& info,
                         const SplashDevice& device, int32_t controllerOrientation);
// Takes the splash (and its views) away; nothing when none shows.
void DismissSplashScreen();
SplashScreen* GetSplashScreen();

// Shows an indicator centred in `parent` (style 0 or more; a negative style shows nothing; a
// second start while one shows does nothing); Stop removes it.
void StartActivityIndicator(uikit::View* parent, int32_t style);
void StopActivityIndicator();
const uikit::View* GetActivityIndicator();

// The splash screen: the launch image's name for device, size, scale and orientation, the starting
// orientation from the property list, the splash over the window in its orientation, and the
// activity indicator.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/SplashScreen.h"
#include "Kits/UIKit/PropertyList.h"

namespace
{
using uikit::PropertyValue;

// Takes a property list and a device description through the splash code, up to a view on a
// window. InfoWith builds a list holding just the supported orientations. MakeSplashSetup combines
// it with a SplashDevice, and the image names, the orientation set and the shown orientation are
// all asked of that setup. The shown splash and the activity indicator are read back through
// global getters, so a test that starts one must end it before its own window or view goes away.
// The tests that need image files work in their own folders under the temporary directory.
PropertyValue InfoWith(const std::vector<const char*>& orientations)
{
    std::vector<PropertyValue> list;
    for (const char* o : orientations)
        list.push_back(PropertyValue::String(o));
    return PropertyValue::Dictionary({{"UISupportedInterfaceOrientations", PropertyValue::Array(list)}});
}

TEST(SplashScreen, LaunchImageNamesOfTheDevices)
{
    const PropertyValue portraitOnly = InfoWith({"UIInterfaceOrientationPortrait"});
    struct Case
    {
        int32_t idiom;
        uikit::Size bounds;
        float scale;
        const char* name;
    };
    // The name's scale suffix does not simply follow the device's scale: the 375x667 row has scale
    // 3 yet expects @2x, and so does the pad row. The two 812-high rows differ only in scale, and
    // only the one with scale 3 carries @3x.
    const Case cases[] = {
        {0, {414, 736}, 3, "LaunchImage-800-Portrait-736h@3x"},
        {0, {375, 812}, 3, "LaunchImage-1100-Portrait-2436h@3x"},
        {0, {375, 812}, 2, "LaunchImage-1100-Portrait-2436h"},
        {0, {375, 667}, 3, "LaunchImage-800-667h@2x"},  // not orientable: no orientation part
        {0, {320, 568}, 2, "LaunchImage-700-568h@2x"},
        {0, {320, 480}, 1, "LaunchImage-700"},
        {1, {768, 1024}, 3, "LaunchImage-700-Portrait@2x~ipad"},
    };
    for (const Case& c : cases)
    {
        SplashDevice device{c.idiom, c.bounds, c.scale};
        const SplashSetup setup = MakeSplashSetup(portraitOnly, device);
        EXPECT_EQ(LaunchImageFileName(setup, device, 1), c.name) << c.bounds.height << "@" << c.scale;
    }
    SplashDevice phone{0, {375, 812}, 3};
    // The catalog name needs no setup and counts pixels for this phone: 812 points at scale 3 give
    // 2436.
    EXPECT_EQ(CatalogLaunchImageName(phone), "LaunchImage~2436h");
}

TEST(SplashScreen, StartingOrientationOfANonOrientablePhone)
{
    SplashDevice phone{0, {320, 568}, 2, true, true, "LaunchScreen-iPhone"};
    SplashSetup both = MakeSplashSetup(InfoWith({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"}), phone);
    EXPECT_FALSE(both.orientable);
    EXPECT_EQ(both.defaultOrientation, 3);
    // The set is a bit mask of 1 << orientation. Here 8 is 1 << 3, so of the two listed landscape
    // orientations only the default one stays supported.
    EXPECT_EQ(SplashSupportedOrientations(both), 8u);
    // The controller asks for portrait (1), which is not in the set, so the default 3 is shown
    // instead.
    EXPECT_EQ(SplashShownOrientation(both, 1), 3);
    SplashSetup left = MakeSplashSetup(InfoWith({"UIInterfaceOrientationLandscapeLeft"}), phone);
    EXPECT_EQ(left.defaultOrientation, 4);
    // Portrait listed: the landscape flags go.
    SplashSetup mixed = MakeSplashSetup(InfoWith({"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}), phone);
    EXPECT_EQ(mixed.defaultOrientation, 1);
    // 2 is 1 << 1, portrait alone.
    EXPECT_EQ(SplashSupportedOrientations(mixed), 2u);
    // A damaged list (no array, or entries that are no strings) reads as none.
    PropertyValue damaged = PropertyValue::Dictionary({{"UISupportedInterfaceOrientations", PropertyValue::Integer(4)}});
    EXPECT_EQ(SplashSupportedOrientations(MakeSplashSetup(damaged, phone)), 0u);
    // Without the launch interface file the default is portrait.
    phone.launchStoryboardName = "Main";
    EXPECT_EQ(MakeSplashSetup(InfoWith({"UIInterfaceOrientationLandscapeLeft"}), phone).defaultOrientation, 1);
}

TEST(SplashScreen, FindsTheImageInTheBundleFolder)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "splash-screen-test").string();
    // A folder left by a run that stopped midway could still hold an image, and the first lookup
    // expects none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SplashDevice phone{0, {414, 736}, 3};
    const SplashSetup setup = MakeSplashSetup(InfoWith({"UIInterfaceOrientationPortrait"}), phone);
    EXPECT_EQ(FindLaunchImage(folder, setup, phone, 1), "");
    // Opening for writing and closing at once leaves an empty file, which is enough because the
    // lookup goes by name and does not need a readable image.
    std::fclose(std::fopen((folder + "/LaunchImage-800-Portrait-736h@3x.png").c_str(), "w"));
    EXPECT_EQ(FindLaunchImage(folder, setup, phone, 1), folder + "/LaunchImage-800-Portrait-736h@3x.png");
    // Made second on purpose: with both files present the catalog name must win over the longer
    // name that was found before.
    std::fclose(std::fopen((folder + "/LaunchImage~736h.png").c_str(), "w"));
    EXPECT_EQ(FindLaunchImage(folder, setup, phone, 1), folder + "/LaunchImage~736h.png");
    std::filesystem::remove_all(folder);
}

TEST(SplashScreen, PresentedOverTheWindowInItsOrientationUntilDismissed)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "splash-present-test").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::fclose(std::fopen((folder + "/LaunchImage~736h.png").c_str(), "w"));
    struct Case
    {
        const char* what;
        SplashDevice device;
        PropertyValue info;
        int32_t controllerOrientation, shown;
        uikit::Size bounds;  // after the turn
        double turnSine;     // of the view's transform
        std::string interfaceFile, image;
    };
    // The first case swaps 320x568 to 568x320 and expects a sine of 1, a quarter turn. The second
    // keeps its bounds and expects a sine of 0. They also cover both sources of the picture, the
    // interface file and the image, with the other one empty.
    const Case cases[] = {
        {"a non-orientable phone listing only landscape, with the launch interface file",
         {0, {320, 568}, 2, true, true, "LaunchScreen-iPhone"},
         InfoWith({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"}), 1, 3, {568, 320},
         1, "LaunchScreen-iPhone", ""},
        {"an orientable phone turns with its controller: no turn of its own", {0, {414, 736}, 3},
         InfoWith({"UIInterfaceOrientationPortrait"}), 1, 1, {414, 736}, 0, "", folder + "/LaunchImage~736h.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The window lives for one round of the loop, so the splash placed in it has to be
        // dismissed before the round ends.
        uikit::Window window{uikit::Rect{{0, 0}, c.device.bounds}};
        PresentSplashScreen(window, folder, c.info, c.device, c.controllerOrientation);
        SplashScreen* splash = GetSplashScreen();
        ASSERT_NE(splash, nullptr);
        PresentSplashScreen(window, folder, c.info, c.device, c.controllerOrientation);
        EXPECT_EQ(GetSplashScreen(), splash) << "a second present while one shows";
        EXPECT_EQ(splash->orientation, c.shown);
        EXPECT_EQ(splash->interfaceFile, c.interfaceFile);
        EXPECT_EQ(splash->image, c.image);
        EXPECT_EQ(splash->view.GetBounds().size.width, c.bounds.width);
        EXPECT_EQ(splash->view.GetBounds().size.height, c.bounds.height);
        // For a rotation, b of the transform is the sine of the angle. The tolerance allows for
        // rounding in the trigonometry.
        EXPECT_NEAR(splash->view.GetTransform().b, c.turnSine, 1e-12);
        // Exactly one subview also shows that the second present added nothing to the window.
        ASSERT_EQ(window.GetSubviews(), std::vector<uikit::View*>{&splash->view});
        // The indicator sits on the splash's own view, so dismissing the splash has to end it too,
        // with no separate stop.
        StartActivityIndicator(&splash->view, 0);
        DismissSplashScreen();
        EXPECT_EQ(GetSplashScreen(), nullptr);
        EXPECT_EQ(GetActivityIndicator(), nullptr);
        EXPECT_TRUE(window.GetSubviews().empty());
    }
    std::filesystem::remove_all(folder);
}

TEST(SplashScreen, ActivityIndicatorStyleAndSecondStart)
{
    uikit::View parent{uikit::Rect{{0, 0}, {200, 100}}};
    // Style -1 means no indicator, so nothing is made.
    StartActivityIndicator(&parent, -1);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    StartActivityIndicator(&parent, 0);
    ASSERT_NE(GetActivityIndicator(), nullptr);
    const uikit::View* first = GetActivityIndicator();
    // A start while one is running keeps the existing view, even though the style differs.
    StartActivityIndicator(&parent, 1);
    EXPECT_EQ(GetActivityIndicator(), first);
    EXPECT_EQ(parent.GetSubviews().size(), 1u);
    const uikit::Rect f = first->GetFrame();
    // The indicator is centred in its parent: half of 200x100 is (100, 50).
    EXPECT_EQ(f.origin.x + f.size.width / 2, 100);
    EXPECT_EQ(f.origin.y + f.size.height / 2, 50);
    StopActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_TRUE(parent.GetSubviews().empty());
}
}  // namespace

#pragma once
// Test fixtures of the social gaming framework's stand-in: the bytes a PNG starts with (the
// framework reads only the header), the example service and a framework bundle made in a
// temporary folder.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "Kits/UIKit/PropertyList.h"

namespace gamekit
{
inline std::string PngHeader(uint32_t width, uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<char>((value >> shift) & 0xff));
    png.append("\x08\x06\0\0\0", 5);
    return png;
}

// The example service of the tests: the local player "G:1" ("Me", underage, a 96 x 96 photo), three
// friends whose photos arrive out of order ("G:2" after 20 ms, "G:3" at once, "G:4" after 10 ms
// with no photo), a stranger "G:5"; the achievements "first" (10 points, an image, 60 % done) and
// "second" (hidden); the leaderboards "board" ("G:2" 50, "G:5" 90, "G:3" 70 a month ago) and
// "other" (empty).
inline uikit::PropertyValue ExampleService()
{
    using uikit::PropertyValue;
    const double now = static_cast<double>(std::time(nullptr));
    auto player = [](const char* id, const char* alias, bool isFriend, int64_t photoDelay, bool photo) {
        std::map<std::string, PropertyValue> entries = {{"PlayerID", PropertyValue::String(id)},
                                                        {"Alias", PropertyValue::String(alias)},
                                                        {"Friend", PropertyValue::Boolean(isFriend)},
                                                        {"PhotoDelay", PropertyValue::Integer(photoDelay)}};
        if (photo)
            entries["Photo"] = PropertyValue::Data(PngHeader(48, 48));
        return PropertyValue::Dictionary(std::move(entries));
    };
    auto score = [](const char* id, int64_t value, double date) {
        return PropertyValue::Dictionary({{"PlayerID", PropertyValue::String(id)},
                                          {"Value", PropertyValue::Integer(value)},
                                          {"Date", PropertyValue::Real(date)}});
    };
    return PropertyValue::Dictionary({
        {"LocalPlayer", PropertyValue::Dictionary({{"PlayerID", PropertyValue::String("G:1")},
                                                   {"Alias", PropertyValue::String("Me")},
                                                   {"Underage", PropertyValue::Boolean(true)},
                                                   {"Photo", PropertyValue::Data(PngHeader(96, 96))}})},
        {"Players", PropertyValue::Array({player("G:2", "Ann", true, 20, true), player("G:3", "Bo", true, 0, true),
                                          player("G:4", "Cy", true, 10, false), player("G:5", "Dee", false, 0, true)})},
        {"Achievements",
         PropertyValue::Array({PropertyValue::Dictionary({{"Identifier", PropertyValue::String("first")},
                                                          {"Title", PropertyValue::String("First")},
                                                          {"MaximumPoints", PropertyValue::Integer(10)},
                                                          {"Image", PropertyValue::Data(PngHeader(8, 8))},
                                                          {"PercentComplete", PropertyValue::Real(60)}}),
                               PropertyValue::Dictionary({{"Identifier", PropertyValue::String("second")},
                                                          {"Title", PropertyValue::String("Second")},
                                                          {"Hidden", PropertyValue::Boolean(true)}})})},
        {"Leaderboards",
         PropertyValue::Array({PropertyValue::Dictionary(
                                   {{"Identifier", PropertyValue::String("board")},
                                    {"Title", PropertyValue::String("Board")},
                                    {"Scores", PropertyValue::Array({score("G:2", 50, now - 10), score("G:5", 90, now - 20),
                                                                     score("G:3", 70, now - 30 * 86400.0)})}}),
                               PropertyValue::Dictionary({{"Identifier", PropertyValue::String("other")},
                                                          {"Title", PropertyValue::String("Other")}})})},
    });
}

// A framework bundle in a new temporary folder holding the service file; removed with the object.
class TemporaryFramework
{
public:
    TemporaryFramework() = default;
    TemporaryFramework(const TemporaryFramework&) = delete;
    ~TemporaryFramework() { Remove(); }

    // Returns the bundle's folder (empty when the file could not be written).
    std::string Make(const uikit::PropertyValue& service)
    {
        Remove();
        char pattern[] = "/tmp/gamekit-framework-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string bytes;
        if (made == nullptr || !uikit::EncodePropertyList(service, bytes))
            return "";
        m_Folder = made;
        std::ofstream(m_Folder + "/Service.plist", std::ios::binary) << bytes;
        return m_Folder;
    }
    const std::string& Folder() const { return m_Folder; }
    void Remove()
    {
        if (!m_Folder.empty())
            std::system(("rm -rf '" + m_Folder + "'").c_str());
        m_Folder.clear();
    }

private:
    std::string m_Folder;
};
}  // namespace gamekit

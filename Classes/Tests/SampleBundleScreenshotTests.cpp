// The player's main job on the sample bundle: run as its own process in a fresh sandbox (a 160 x 120
// screen, the sample's frame count), it ends with 0, its screenshot script asks for frame 30 and the
// PNG the writer thread stores in the sandbox's Documents matches the golden picture kept as text
// beside the bundle's sources ("P3" rows top first), every channel within 2. Leaks end the run
// under the address sanitizer (its leak check on for the child). VEXRA_UPDATE_GOLDENS=1 writes the
// golden from the run instead of comparing. The main job's log names no shader before the OpenGL ES
// device exists (the built-in shaders load once, after it) and reports none as unsupported. The GUI
// bundle's sample window is read back the same way, and its scripted input's log is checked against
// a golden text. The game bundle's scripted scene change is read back at three frames, and a
// damaged copy of it is run.
#include <gtest/gtest.h>

#include <csignal>

#include <png.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/DisplaySurfaceGLES.h"

extern char** environ;

namespace
{
constexpr const char* kScreen = "160x120@1";
constexpr int kFrames = 40;
constexpr const char* kShot = "sample-bundle.png";

struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;   // rows top first
};

bool DecodePNG(const std::string& path, Picture& picture, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0)
    {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

std::string ToText(const Picture& picture)
{
    std::ostringstream out;
    out << "P3\n" << picture.width << " " << picture.height << "\n255\n";
    for (uint32_t y = 0; y < picture.height; ++y)
    {
        for (uint32_t x = 0; x < picture.width * 3; ++x)
            out << (x ? " " : "") << int(picture.rgb[y * picture.width * 3 + x]);
        out << "\n";
    }
    return out.str();
}

// Runs the player once with its output in log; the exit status (-1 when it did not end normally).
// The player's environment: the sandbox, and the leak check with the project's suppressions (the
// libraries' own start-up allocations that no pointer reaches: cmake/lsan-suppressions.txt).
std::vector<std::string> LeakCheckedEnvironment(const std::string& sandbox)
{
    return {"VEXRA_SANDBOX_PATH=" + sandbox, "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1",
            std::string("LSAN_OPTIONS=suppressions=") + VEXRA_SOURCE_DIR + "/cmake/lsan-suppressions.txt"};
}

// Runs the program with its output in log; its wait status (-1 when it could not be started).
int SpawnAndWait(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                 const std::string& log)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        bool replaced = false;
        for (const std::string& extra : extraEnvironment)
            replaced = replaced || std::strncmp(*entry, extra.c_str(), extra.find('=') + 1) == 0;
        if (!replaced)
            environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

int RunPlayerOnce(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                  const std::string& log)
{
    const int status = SpawnAndWait(arguments, extraEnvironment, log);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the player with its output in log; the exit status (-1 when it did not end normally). A run
// whose leak check itself broke down at exit (the leak checker's thread-stopping tracer crashing on
// a loaded machine: no finding of the program's) is run once more.
int RunPlayer(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
              const std::string& log)
{
    const int code = RunPlayerOnce(arguments, extraEnvironment, log);
    if (code == 0 || ReadText(log).find("LeakSanitizer has encountered a fatal error") == std::string::npos)
        return code;
    return RunPlayerOnce(arguments, extraEnvironment, log);
}

bool UpdatingGoldens()
{
    const char* update = std::getenv("VEXRA_UPDATE_GOLDENS");
    return update != nullptr && std::string(update) == "1";
}

// The picture box-filtered by 2 on each axis, each box's mean rounded half up (a 1334 x 750 frame
// becomes its 667 x 375 points): the copy the game's PNG goldens keep, as compare-frame.py makes it.
Picture Reduced(const Picture& picture)
{
    Picture out;
    out.width = (picture.width + 1) / 2;
    out.height = (picture.height + 1) / 2;
    out.rgb.resize(size_t(out.width) * out.height * 3);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
            for (uint32_t c = 0; c < 3; ++c)
            {
                uint32_t sum = 0, count = 0;
                for (uint32_t sy = 2 * y; sy < std::min(2 * y + 2, picture.height); ++sy)
                    for (uint32_t sx = 2 * x; sx < std::min(2 * x + 2, picture.width); ++sx, ++count)
                        sum += picture.rgb[(size_t(sy) * picture.width + sx) * 3 + c];
                out.rgb[(size_t(y) * out.width + x) * 3 + c] = uint8_t((sum + count / 2) / count);
            }
    return out;
}

bool EncodePNG(const std::string& path, const Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

// The picture against its golden, every channel within tolerance: a golden named NAME.png holds the
// picture's reduced copy (Reduced; the game's frames), one named NAME.ppm.txt the picture itself as
// text ("P3" rows top first; the engine samples' small frames). With VEXRA_UPDATE_GOLDENS=1 the
// golden is written from the picture instead.
void ExpectPictureMatchesGolden(const Picture& drawn, const std::string& golden, int tolerance)
{
    const bool reduced = golden.size() > 4 && golden.compare(golden.size() - 4, 4, ".png") == 0;
    const Picture picture = reduced ? Reduced(drawn) : drawn;
    if (UpdatingGoldens())
    {
        if (reduced)
            EXPECT_TRUE(EncodePNG(golden, picture)) << golden;
        else
            std::ofstream(golden) << ToText(picture);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing: run with VEXRA_UPDATE_GOLDENS=1 and check the picture";
    // The golden's channels, rows top first (-1 past a text golden's last value).
    uint32_t width = 0, height = 0;
    std::vector<int> expected;
    if (reduced)
    {
        Picture stored;
        std::string error;
        ASSERT_TRUE(DecodePNG(golden, stored, error)) << error;
        width = stored.width;
        height = stored.height;
        expected.assign(stored.rgb.begin(), stored.rgb.end());
    }
    else
    {
        std::ifstream in(golden);
        std::string magic;
        uint32_t top = 0;
        in >> magic >> width >> height >> top;
        ASSERT_EQ(magic, "P3");
        expected.assign(picture.rgb.size(), -1);
        for (int& value : expected)
            in >> value;
    }
    ASSERT_EQ(width, picture.width) << golden;
    ASSERT_EQ(height, picture.height) << golden;
    size_t off = 0, first = picture.rgb.size();
    for (size_t i = 0; i < picture.rgb.size(); ++i)
        if (std::abs(int(picture.rgb[i]) - expected[i]) > tolerance)
        {
            ++off;
            first = std::min(first, i);
        }
    EXPECT_EQ(off, 0u) << golden << ": first at pixel " << first / 3 % picture.width << "," << first / 3 / picture.width
                       << " (rows from the top" << (reduced ? ", in the reduced copy)" : ")");
}

TEST(SampleBundleScreenshot, ThePlayerWritesFrame30AsThePNGOfTheGolden)
{
    char pattern[] = "/tmp/vexra-sample-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", std::to_string(kFrames),
                                "-screen", kScreen, "-display-mode", "manual"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    const std::string shot = sandbox + "/Documents/" + kShot;
    EXPECT_NE(output.find("Screenshot on 'Camera': frame 30 goes to " + shot), std::string::npos) << output;

    Picture picture;
    std::string error;
    ASSERT_TRUE(DecodePNG(shot, picture, error)) << error << "\n" << output;
    EXPECT_EQ(picture.width, 160u);
    EXPECT_EQ(picture.height, 120u);

    ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Samples/Bundle/sample-bundle.ppm.txt", 2);
    std::filesystem::remove_all(sandbox);
}
// With -metal-kit the player starts, draws, rotates and ends on the main display's Metal surface
// (the kit executes on the CPU): the surface is made once at the screen's size when graphics are
// ready, a turn to portrait rebuilds it in the new shape, and the frames before and after the turn
// are read back from the surface and match their goldens; -framehash hashes every presented
// drawable, and the two frames' pictures are among those hashes. The scene's shaders run on Metal
// as the Metal forms of their OpenGL ES programs (the kit executes them on OpenGL ES), so each
// frame also matches the OpenGL ES player's picture of the same frame of the same run.
TEST(SampleBundleOnMetal, StartsDrawsRotatesAndEndsOnTheMetalSurface)
{
    char pattern[] = "/tmp/vexra-metal-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    const std::string scenario = sandbox + "/rotate.txt";
    std::ofstream(scenario) << "20 rotate orientation=1\n";
    const std::string folder = sandbox + "/frames";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", std::to_string(kFrames),
                                "-screen", kScreen, "-display-mode", "manual", "-metal-kit", "-scenario", scenario,
                                "-capture", folder, "-capture-frames", "10,30", "-framehash"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    const size_t device = output.find("Initializing Metal device caps");
    const size_t made = output.find("-> main surface made at 160x120\n");
    const size_t turned = output.find("-> main surface made at 120x160\n");
    ASSERT_NE(device, std::string::npos) << output;
    ASSERT_NE(made, std::string::npos) << output;
    ASSERT_NE(turned, std::string::npos) << output;
    EXPECT_LT(device, made);
    EXPECT_LT(made, turned);
    // Made once when graphics are ready, not again before the turn.
    EXPECT_EQ(output.find("-> main surface made at ", made + 1), turned) << output;
    EXPECT_EQ(output.find("Metal: a read-back rectangle"), std::string::npos) << output;

    const struct
    {
        const char* frame;
        uint32_t width, height;
        const char* golden;
    } frames[] = {{"frame-10.png", 160, 120, "MetalSampleLandscape.png"}, {"frame-30.png", 120, 160, "MetalSamplePortrait.png"}};
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.frame);
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodePNG(folder + "/" + f.frame, picture, error)) << error << "\n" << output;
        EXPECT_EQ(picture.width, f.width);
        EXPECT_EQ(picture.height, f.height);
        ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Classes/Tests/Golden/" + f.golden, 2);
        // The frame sink read the same picture from the presented drawable: its hash (of opaque
        // RGBA rows, bottom first) is among the frames' hashes at that size.
        std::vector<uint8_t> rgba;
        for (uint32_t y = picture.height; y-- > 0;)
            for (uint32_t x = 0; x < picture.width; ++x)
            {
                const uint8_t* rgb = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
                rgba.insert(rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
            }
        char hash[64];
        std::snprintf(hash, sizeof hash, " hash %08x (%ux%u)\n", FrameHash(rgba), f.width, f.height);
        EXPECT_NE(output.find(hash), std::string::npos) << hash << output;
    }
    // The same run on the OpenGL ES device draws the same pictures.
    const std::string glesFolder = sandbox + "/gles-frames";
    std::filesystem::create_directories(sandbox + "/gles");
    const int glesCode = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", std::to_string(kFrames),
                                    "-screen", kScreen, "-display-mode", "manual", "-scenario", scenario, "-capture",
                                    glesFolder, "-capture-frames", "10,30"},
                                   LeakCheckedEnvironment(sandbox + "/gles"), sandbox + "/gles.log");
    ASSERT_EQ(glesCode, 0) << ReadText(sandbox + "/gles.log");
    for (const auto& f : frames)
    {
        SCOPED_TRACE(std::string("against OpenGL ES: ") + f.frame);
        Picture metal, gles;
        std::string error;
        ASSERT_TRUE(DecodePNG(folder + "/" + f.frame, metal, error)) << error;
        ASSERT_TRUE(DecodePNG(glesFolder + "/" + f.frame, gles, error)) << error;
        ASSERT_EQ(metal.width, gles.width);
        ASSERT_EQ(metal.height, gles.height);
        size_t off = 0;
        for (size_t i = 0; i < metal.rgb.size(); ++i)
            off += std::abs(int(metal.rgb[i]) - int(gles.rgb[i])) > 2 ? 1 : 0;
        EXPECT_EQ(off, 0u);
    }
    // -framehash: one line for each presented frame, numbered in turn.
    for (int frame = 1; frame <= kFrames; ++frame)
        EXPECT_NE(output.find("-> frame " + std::to_string(frame) + " hash "), std::string::npos) << frame << output;
    EXPECT_EQ(output.find("-> frame " + std::to_string(kFrames + 1) + " hash "), std::string::npos) << output;
    // The bundle's own screenshot of frame 30 is served by the Metal surface as well.
    EXPECT_TRUE(std::filesystem::exists(sandbox + "/Documents/" + kShot)) << output;
    std::filesystem::remove_all(sandbox);
}

// -capture stores a listed frame and a scenario's capture point through the screenshot path: frame
// 30 is the picture of the bundle's own frame-30 screenshot, the point at tick 10 a frame of the
// same size; a frame list or folder the option cannot take ends the player with 2 and the reason.
// The sample bundle written again with its splash on (m_ShowVexraSplashScreen 1): the player's
// frames show the splash's background alone, then the engine logo over it, then the logo fading
// out, then the game, each against its golden (the manual display mode gives every frame 1/60 s).
TEST(SampleBundleSplash, TheBackgroundTheLogoAndItsFadeComeBeforeTheGame)
{
    char pattern[] = "/tmp/vexra-splash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string sources = sandbox + "/sources";
    const std::string bundle = sandbox + "/bundle";
    std::filesystem::copy(std::string(VEXRA_SOURCE_DIR) + "/Samples/Bundle", sources, std::filesystem::copy_options::recursive);
    std::string settings = ReadText(sources + "/player-settings.txt");
    const std::string off = "m_ShowVexraSplashScreen 0\n";
    const size_t at = settings.find(off);
    ASSERT_NE(at, std::string::npos) << settings;
    std::ofstream(sources + "/player-settings.txt") << settings.replace(at, off.size(), "m_ShowVexraSplashScreen 1\n");
    const std::string toolLog = sandbox + "/tool.log";
    ASSERT_EQ(RunPlayer({VEXRA_SERIALIZED_FILE_TOOL, "bundle", sources, bundle}, {}, toolLog), 0) << ReadText(toolLog);
    ASSERT_EQ(RunPlayer({VEXRA_SERIALIZED_FILE_TOOL, "write", std::string(VEXRA_BUILT_SHADERS) + "/builtin-resources.txt",
                         bundle + "/Data/vexra default resources"},
                        {}, toolLog),
              0)
        << ReadText(toolLog);
    const std::string log = sandbox + "/player.log";
    const std::string folder = sandbox + "/frames";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", bundle, "-frames", "92", "-screen", "96x72@1",
                                "-display-mode", "manual", "-capture", folder, "-capture-frames", "2,30,60,90"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    for (const char* frame : {"2", "30", "60", "90"})
    {
        SCOPED_TRACE(frame);
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodePNG(folder + "/frame-" + frame + ".png", picture, error)) << error << "\n" << output;
        ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Samples/Bundle/splash-frame-" + frame + ".ppm.txt",
                                   2);
    }
    std::filesystem::remove_all(sandbox);
}

TEST(CapturePoints, AListedFrameAndAScenarioPointAreStoredInTheCaptureFolder)
{
    char pattern[] = "/tmp/vexra-capture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    const std::string scenario = sandbox + "/input.txt";
    std::ofstream(scenario) << "10 capture early-point\n";
    const std::string folder = sandbox + "/frames/made";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", "40", "-screen", kScreen,
                                "-display-mode", "manual", "-scenario", scenario, "-capture", folder, "-capture-frames",
                                "30"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("-> capture early-point: " + folder + "/early-point.png"), std::string::npos) << output;
    EXPECT_NE(output.find("-> capture frame-30: " + folder + "/frame-30.png"), std::string::npos) << output;
    Picture early, listed;
    std::string error;
    ASSERT_TRUE(DecodePNG(folder + "/early-point.png", early, error)) << error;
    EXPECT_EQ(early.width, 160u);
    ASSERT_TRUE(DecodePNG(folder + "/frame-30.png", listed, error)) << error;
    ExpectPictureMatchesGolden(listed, std::string(VEXRA_SOURCE_DIR) + "/Samples/Bundle/sample-bundle.ppm.txt", 2);

    std::ofstream(sandbox + "/a-file") << "x";
    const struct
    {
        std::vector<std::string> options;
        const char* reason;
    } refused[] = {
        {{"-capture", folder, "-capture-frames", "0"}, "-capture-frames takes frame numbers from 1"},
        {{"-capture", folder, "-capture-frames", "3,x"}, "-capture-frames takes frame numbers from 1"},
        {{"-capture", folder, "-capture-frames", "3,"}, "-capture-frames takes frame numbers from 1"},
        {{"-capture", sandbox + "/a-file/below"}, "-capture: cannot make the folder"},
    };
    for (const auto& c : refused)
    {
        std::vector<std::string> arguments = {VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", "2"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(RunPlayer(arguments, LeakCheckedEnvironment(sandbox), log), 2) << c.reason;
        EXPECT_NE(ReadText(log).find(c.reason), std::string::npos) << ReadText(log);
    }
    std::filesystem::remove_all(sandbox);
}

TEST(SampleBundleLog, TheMainJobLoadsEveryShaderAfterTheDeviceAndNoneIsUnsupported)
{
    char pattern[] = "/tmp/vexra-sample-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    // The frames of Tools/play.sh, run unthrottled.
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_SAMPLE_BUNDLE, "-frames", "120", "-screen", kScreen,
                                "-display-mode", "fast"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("-> ran 120 frames"), std::string::npos) << output;
    const size_t device = output.find("OpenGL ES device: ");
    ASSERT_NE(device, std::string::npos) << output;
    EXPECT_EQ(output.rfind("Shader", device), std::string::npos) << "a shader was loaded before the device:\n" << output;
    EXPECT_EQ(output.find("Shader Unsupported"), std::string::npos) << output;
    EXPECT_EQ(output.find("Unsupported: '"), std::string::npos) << output;
    std::filesystem::remove_all(sandbox);
}

// The GUI bundle: the sample window in the default skin (loaded from the built-in resources) drawn
// by the camera's frame and read back from the screenshot at frame 20, within 8 per channel (glyph
// edges); the shutdown frees nothing twice.
constexpr const char* kGUIScreen = "190x160@1";

// On both devices: with -metal-kit the window, its boxes and its text from the dynamic font's
// glyphs, is the same picture.
TEST(GUIBundleScreenshot, TheSampleWindowInTheDefaultSkinMatchesItsGolden)
{
    for (const bool metal : {false, true})
    {
        SCOPED_TRACE(metal ? "-metal-kit" : "OpenGL ES");
        char pattern[] = "/tmp/vexra-gui-shot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string sandbox = pattern;
        const std::string log = sandbox + "/player.log";
        std::vector<std::string> arguments = {VEXRA_PLAYER_PATH, "-bundle", VEXRA_GUI_BUNDLE, "-frames", "25",
                                              "-screen", kGUIScreen, "-display-mode", "fast"};
        if (metal)
            arguments.push_back("-metal-kit");
        const int code = RunPlayer(arguments, LeakCheckedEnvironment(sandbox), log);
        const std::string output = ReadText(log);
        ASSERT_EQ(code, 0) << output;
        EXPECT_NE(output.find("GUISample on 'GUI': skin 'GameSkin'"), std::string::npos) << output;
        EXPECT_EQ(output.find("Could not free memory"), std::string::npos) << output;
        const std::string shot = sandbox + "/Documents/gui-bundle.png";
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodePNG(shot, picture, error)) << error << "\n" << output;
        EXPECT_EQ(output.find("Initializing Metal device caps") != std::string::npos, metal) << output;
        ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Samples/GUIBundle/gui-bundle.ppm.txt", 8);
        std::filesystem::remove_all(sandbox);
    }
}

// The player output's lines that start with the prefix, against the golden text of that name in
// Classes/Tests/Golden (VEXRA_UPDATE_GOLDENS=1 writes it); the lines.
std::string ExpectLogLinesMatchGolden(const std::string& output, const std::string& prefix, const char* goldenName)
{
    std::string lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            lines += line + "\n";
    const std::string golden = std::string(VEXRA_SOURCE_DIR) + "/Classes/Tests/Golden/" + goldenName;
    if (UpdatingGoldens())
        std::ofstream(golden) << lines;
    else
        EXPECT_EQ(lines, ReadText(golden)) << output;
    return lines;
}

// A scripted input file through the shell: a tap on the second button, then a drag of the window by
// its title; the script logs the click, the window's new rectangle and the events of each pass,
// which match the golden text (VEXRA_UPDATE_GOLDENS=1 writes it).
TEST(GUIBundleInput, ATapOnTheSecondButtonAndAWindowDragGiveTheGoldenPasses)
{
    char pattern[] = "/tmp/vexra-gui-input-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    const std::string scenario = sandbox + "/input.txt";
    // The second button's middle is at (134, 69) (the window at (10, 10), the button at (88, 46)
    // in it, 72 x 26); the title strip is the window's top 20 points.
    std::ofstream(scenario) << "5 touch began finger=1 x=134 y=69\n7 touch ended finger=1 x=134 y=69\n"
                               "10 touch began finger=1 x=90 y=18\n12 touch moved finger=1 x=110 y=38\n"
                               "14 touch ended finger=1 x=110 y=38\n18 quit\n";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_GUI_BUNDLE, "-screen", kGUIScreen, "-scenario",
                                scenario, "-display-mode", "fast"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    const std::string lines = ExpectLogLinesMatchGolden(output, "GUISample on 'GUI': ", "GUISampleInput.txt");
    EXPECT_NE(lines.find("clicked Second\n"), std::string::npos);
    EXPECT_NE(lines.find("window at (30, 30, 170, 140)\n"), std::string::npos);
    std::filesystem::remove_all(sandbox);
}

// The game bundle's scripted scenario, run with the manual display mode (a frame time of exactly
// 1/60 s, so the frames do not depend on the machine's speed) on a test copy of the bundle whose
// title carries the scenario's objects (kTitleTouchLines): the title's touch at tick 5 asks
// the game/scene manager for scene 2; the frames read back half way through the fade, on the
// loading scene and after the enter fade match their goldens beside the bundle's sources, and the
// loader activates once.
// The game's device screen: a landscape phone in points (1334 x 750 pixels); the touch in its middle.
constexpr const char* kGameScreen = "667x375@2";
// The seed of the game's default rolls (without -random-seed they follow the clock), as in the
// scripted runs.
constexpr const char* kGameSeed = "1";
// The test bundle's title objects (the game's title signs in and connects instead): the session
// signed in as a player, so that the manager shows its loading cover; the first began touch
// changing to home (scene 2) through the fade and the loading scene; the frame reader of frame 36,
// half faded (the touch at tick 5 starts the one-second fade at 60 frames a second).
constexpr const char* kTitleTouchLines = "Session\n+ Game.ScenarioSession playerId=7\n"
                                         "Touch\n+ Game.TouchSceneChange scene=\"Home\"\n"
                                         "FrameReader\n+ Sample.Screenshot frame=36 file=\"game-half-faded.png\"\n";
// The test bundle's frame readers: the loading scene's frame, and home's after each step of the
// popups' scenario and after the title scenario's enter fade (frame 140).
constexpr const char* kLoadingReaderLines = "FrameReader\n+ Sample.Screenshot frame=68 file=\"game-loading.png\"\n";
// The test copy's two buttons on home (the shipped home carries the hub instead): the list
// (popup 3) at the bottom left, the quit confirmation (popup 1000) at the bottom right.
constexpr const char* kHomeButtonLines =
    "OpenButton HomePanel @-400,-280,5 layer=UI\n"
    "+ UISprite mAtlas=&\"resources/UI/game.atlas\" mSpriteName=\"OpenButton\" mType=1 mWidth=320 mHeight=160\n"
    "+ BoxCollider sizeX=320 sizeY=160 sizeZ=1\n+ UIButton\n+ Game.PopupOpenButton popup=3\n"
    "ButtonCaption OpenButton @0,0,-1 layer=UI\n"
    "+ UILabel trueTypeFont=&\"resources/UI/game.font\" mFontSize=60 mWidth=282 mHeight=128 mDepth=1\n"
    "+ Game.LocalizedLabel key=\"scenario_open_popup\"\n"
    "QuitButton HomePanel @400,-280,5 layer=UI\n"
    "+ UISprite mAtlas=&\"resources/UI/game.atlas\" mSpriteName=\"QuitButton\" mType=1 mWidth=320 mHeight=160\n"
    "+ BoxCollider sizeX=320 sizeY=160 sizeZ=1\n+ UIButton\n+ Game.PopupOpenButton popup=1000\n"
    "ButtonCaption QuitButton @0,0,-1 layer=UI\n"
    "+ UILabel trueTypeFont=&\"resources/UI/game.font\" mFontSize=60 mWidth=282 mHeight=128 mDepth=1\n"
    "+ Game.LocalizedLabel key=\"scenario_quit\"\n";
constexpr const char* kHomeReaderLines = "FrameReader\n+ Sample.Screenshot frame=8 file=\"home.png\"\n"
                                         "+ Sample.Screenshot frame=18 file=\"home-click.png\"\n"
                                         "+ Sample.Screenshot frame=40 file=\"home-list-popup.png\"\n"
                                         "+ Sample.Screenshot frame=75 file=\"home-over-popup.png\"\n"
                                         "+ Sample.Screenshot frame=110 file=\"home-back-key.png\"\n"
                                         "+ Sample.Screenshot frame=145 file=\"home-quit-popup.png\"\n"
                                         "+ Sample.Screenshot frame=180 file=\"home-quit-cancelled.png\"\n"
                                         "+ Sample.Screenshot frame=140 file=\"game-faded-in.png\"\n";
constexpr const char* kGameTouch = "5 touch began finger=1 x=333.5 y=187.5\n6 touch ended finger=1 x=333.5 y=187.5\n";

// The player on a game bundle with the touch for 150 frames; its exit status, with its output.
int RunGameScenario(const std::string& bundle, const std::string& sandbox, std::string& output)
{
    const std::string log = sandbox + "/player.log";
    const std::string scenario = sandbox + "/input.txt";
    std::ofstream(scenario) << kGameTouch;
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", bundle, "-frames", "150", "-screen", kGameScreen,
                                "-random-seed", kGameSeed, "-scenario", scenario, "-display-mode", "manual"},
                               LeakCheckedEnvironment(sandbox), log);
    output = ReadText(log);
    return code;
}

bool WriteGameBundleCopy(const std::string& sandbox, const std::string& bundle,
                         const std::function<std::string(const std::string&)>& edit, bool buttonHome = false);

TEST(GameBundleScenario, ATouchChangesToScene2ThroughTheFadeAndTheLoadingScene)
{
    char pattern[] = "/tmp/vexra-game-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string bundle = sandbox + "/bundle";
    ASSERT_TRUE(WriteGameBundleCopy(sandbox, bundle, [](const std::string& line) { return line + "\n"; }));
    std::string output;
    ASSERT_EQ(RunGameScenario(bundle, sandbox, output), 0) << output;
    const size_t activation = output.find("SceneLoader: activating Home.");
    EXPECT_NE(activation, std::string::npos) << output;
    EXPECT_EQ(output.find("SceneLoader: activating", activation + 1), std::string::npos) << "activated twice";
    for (const char* frame : {"game-half-faded", "game-loading", "game-faded-in"})
    {
        SCOPED_TRACE(frame);
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodePNG(sandbox + "/Documents/" + frame + ".png", picture, error)) << error << "\n" << output;
        EXPECT_EQ(picture.width, 1334u);
        EXPECT_EQ(picture.height, 750u);
        ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Samples/Game/Goldens/Frames/" + frame + ".png", 3);
    }
    std::filesystem::remove_all(sandbox);
}

// The same bundle damaged: written without the fade quad's prefab and with scene 2 left out of
// the build list. The player logs both by name and carries on (the fade keeps its time unseen, the
// loading scene waits) to its last frame.
// A copy of the game bundle written into the sandbox, each line of its build list replaced by what
// `edit` makes of it (with its line end; empty: left out), with the built-in resources beside it.
// A button home's copy carries the two test buttons instead of the hub menu.
bool WriteGameBundleCopy(const std::string& sandbox, const std::string& bundle,
                         const std::function<std::string(const std::string&)>& edit, bool buttonHome)
{
    const std::string sources = sandbox + "/sources";
    std::filesystem::copy(std::string(VEXRA_GAME_SOURCES_DIR), sources,
                          std::filesystem::copy_options::recursive);
    // The title's copy without the game's scene manager block (made at the touch instead), ending
    // in the scenario's objects.
    std::string title = ReadText(sources + "/Title.scene");
    title = title.substr(0, title.find("# The game/scene manager, made when the title starts"));
    std::ofstream(sources + "/Title.scene") << title << kTitleTouchLines;
    std::ofstream(sources + "/Loading.scene", std::ios::app) << kLoadingReaderLines;
    if (buttonHome)
    {
        std::string home = ReadText(sources + "/Home.scene");
        const std::string hub = "< UI/Hub/HubMenu UIRoot\n";
        const size_t at = home.find(hub);
        if (at == std::string::npos)
            return false;
        std::ofstream(sources + "/Home.scene") << home.erase(at, hub.size()) << kHomeButtonLines;
    }
    std::ofstream(sources + "/Home.scene", std::ios::app) << kHomeReaderLines;
    std::string list;
    std::istringstream in(ReadText(sources + "/build-settings.txt"));
    for (std::string line; std::getline(in, line);)
        list += edit(line);
    std::ofstream(sources + "/build-settings.txt") << list;
    const std::string toolLog = sandbox + "/tool.log";
    const bool written =
        RunPlayer({VEXRA_SERIALIZED_FILE_TOOL, "bundle", sources, bundle}, {}, toolLog) == 0 &&
        RunPlayer({VEXRA_SERIALIZED_FILE_TOOL, "write", std::string(VEXRA_BUILT_SHADERS) + "/builtin-resources.txt",
                   bundle + "/Data/vexra default resources"},
                  {}, toolLog) == 0;
    EXPECT_TRUE(written) << ReadText(toolLog);
    return written;
}

TEST(GameBundleScenario, ADamagedBundleLogsTheMissingPrefabAndSceneAndRunsOn)
{
    char pattern[] = "/tmp/vexra-game-damaged-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string bundle = sandbox + "/bundle";
    ASSERT_TRUE(WriteGameBundleCopy(sandbox, bundle, [](const std::string& line) {
        return line == "scene Home" || line == "resource Flow/FadeQuad" ? std::string() : line + "\n";
    }));
    std::string output;
    ASSERT_EQ(RunGameScenario(bundle, sandbox, output), 0) << output;
    EXPECT_NE(output.find("GameSceneManager: no fade quad prefab at the resource path \"Flow/FadeQuad\""),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Scene 'Home' couldn't be loaded because it has not been added to the build settings"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Transform child out of bounds"), std::string::npos) << output;
    EXPECT_NE(output.find("-> ran 150 frames"), std::string::npos) << output;
    std::filesystem::remove_all(sandbox);
}

// The GUI scenario through the shell's scripted input, in the manual display mode: taps on the
// dashboard's button, the toolbar's second segment, the toggle and the password field, whose
// on-screen keyboard takes typed text and its Done, then a tap on the box alone. The button's
// click sets the changed flag and uses its event, the typed text reaches the field, and the frames
// before and after the input match their goldens beside the bundle's sources within 2 a channel.
TEST(GUIScenarioBundle, TapsAndTheKeyboardsTextReachTheControlsAndTheFramesMatchTheirGoldens)
{
    char pattern[] = "/tmp/vexra-gui-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    const std::string scenario = sandbox + "/input.txt";
    std::ofstream(scenario) << "5 touch began finger=1 x=20 y=28\n6 touch ended finger=1 x=20 y=28\n"     // Apply
                               "8 touch began finger=1 x=100 y=50\n9 touch ended finger=1 x=100 y=50\n"   // Hard
                               "11 touch began finger=1 x=80 y=28\n12 touch ended finger=1 x=80 y=28\n"   // Snd
                               "14 touch began finger=1 x=20 y=70\n15 touch ended finger=1 x=20 y=70\n"   // the field
                               "18 keyboard text=\"s3cret\"\n20 keyboard-done\n"
                               "24 touch began finger=1 x=60 y=110\n25 touch ended finger=1 x=60 y=110\n"
                               "45 quit\n";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_GUI_SCENARIO_BUNDLE, "-screen", "128x128@1",
                                "-scenario", scenario, "-display-mode", "manual"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    for (const char* line : {"GUIDashboard on 'GUI': clicked Apply, changed on, event type 12 after it\n",
                             "GUIDashboard on 'GUI': tab 1\n", "GUIDashboard on 'GUI': sound on\n",
                             "GUIDashboard on 'GUI': password 's3cret'\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    EXPECT_EQ(output.find("GUIDashboard on 'GUI': password", output.find("password 's3cret'") + 1), std::string::npos)
        << "the password changed once";
    for (const char* frame : {"gui-scenario-before", "gui-scenario-after"})
    {
        SCOPED_TRACE(frame);
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodePNG(sandbox + "/Documents/" + frame + ".png", picture, error)) << error << "\n" << output;
        ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Samples/GUIScenarioBundle/" + frame + ".ppm.txt",
                                   2);
    }
    std::filesystem::remove_all(sandbox);
}

// The home scene's popups through the shell's scripted input (a copy of the game bundle with the
// home scene first, so that it is the first scene and scene 0, carrying two test buttons in place
// of the hub menu): a tap on the home's first button
// opens the layer-11 popup 3, a tap on its button the layer-21 popup over it (popup 3 keeps its
// alpha: a popup of a layer above 20 dims only popups 11 and 12), the back key closes that and a
// second back key popup 3 (a tap stops at an open popup: home's buttons take taps again once no
// popup covers them), a tap on the quit button opens the quit confirmation 1000 and a tap on its
// cancel closes only it. The frame after each step matches its
// golden beside the bundle's sources (and one a few frames after the first press, with the click
// effect's sparks about the button), and the popups' open and close messages their golden trace.
TEST(GameBundleScenario, HomeTapsAndTheBackKeyOpenAndCloseThePopupsByTheirLayers)
{
    char pattern[] = "/tmp/vexra-game-popups-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string bundle = sandbox + "/bundle";
    ASSERT_TRUE(WriteGameBundleCopy(sandbox, bundle, [](const std::string& line) {
        return line == "scene Title" ? std::string("scene Home\nscene Title\n")
               : line == "scene Home" ? std::string()
                                      : line + "\n";
    }, true));
    // The home's buttons at (146, 319) and (521, 319), the layer-11 popup's button at (446, 131), the
    // confirmation's cancel at (427, 244), in the window's points.
    const std::string scenario = sandbox + "/input.txt";
    std::ofstream(scenario) << "10 touch began finger=1 x=146 y=319\n11 touch ended finger=1 x=146 y=319\n"
                               "45 touch began finger=1 x=446 y=131\n46 touch ended finger=1 x=446 y=131\n"
                               "80 key down code=27\n81 key up code=27\n"
                               "111 key down code=27\n112 key up code=27\n"
                               "115 touch began finger=1 x=521 y=319\n116 touch ended finger=1 x=521 y=319\n"
                               "150 touch began finger=1 x=427 y=244\n151 touch ended finger=1 x=427 y=244\n";
    const std::string log = sandbox + "/player.log";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", bundle, "-frames", "190", "-screen", kGameScreen,
                                "-random-seed", kGameSeed, "-scenario", scenario, "-display-mode", "manual"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    ExpectLogLinesMatchGolden(output, "PopupTrace: ", "HomePopupTrace.txt");
    // Each of the four taps pressed a kit button, which played the click on a free channel of the
    // sound manager; each activation played the opening cue, each close the closing one. Which
    // channel, and whether one was free (the four are shared and never cut), depends on the audio
    // clock, which runs in real time: the manager traces each cue either way.
    auto count = [&](const char* line) {
        size_t n = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("SoundManager: click on channel ") + count("SoundManager: click, no free channel"), 4u) << output;
    EXPECT_EQ(count("SoundManager: popup open on channel ") + count("SoundManager: popup open, no free channel"), 3u)
        << output;
    EXPECT_EQ(count("SoundManager: popup close on channel ") + count("SoundManager: popup close, no free channel"), 3u)
        << output;
    EXPECT_GE(count("SoundManager: click on channel "), 1u) << "the first press finds every channel free";
    for (const char* frame : {"home", "home-click", "home-list-popup", "home-over-popup", "home-back-key", "home-quit-popup",
                              "home-quit-cancelled"})
    {
        SCOPED_TRACE(frame);
        Picture picture;
        std::string error;
        ASSERT_TRUE(DecodePNG(sandbox + "/Documents/" + frame + ".png", picture, error)) << error << "\n" << output;
        ExpectPictureMatchesGolden(picture, std::string(VEXRA_SOURCE_DIR) + "/Samples/Game/Goldens/Frames/" + frame + ".png", 3);
    }
    std::filesystem::remove_all(sandbox);
}
}  // namespace

// The realtime GI bundle (Samples/GIBundle, its GI files precomputed at build time by
// vexra-gi-precompute): a red wall beside a white floor whose surfaces show only the realtime
// lightmap the GI kit solves in the player from one point light and the scene's dim blue skybox.
// Frame 30 matches its golden within 3 per channel; the floor next to the wall is red above green
// by a fifth, clearly more than the floor at the far side; the light goes off at frame 31 and by
// frame 34 (within three frames) the floor's red is gone while the sky, rendered into the GI's
// environment, keeps it blue; the wall's script gives it a green realtime emission at frame 38 and
// frame 40 (within two) shows it on the floor. The manual display mode holds each frame until the
// GI solve the frame before started is done, so the figures hold however loaded the machine is.
// The probe at the box centre (the GI listing's, the scene's light probes) reports at frame 30 an
// ambient term whose red exceeds its blue.
namespace
{
constexpr int kGIFloorRows[2] = {38, 44};   // rows from the top
constexpr int kGINearWall[2] = {20, 24}, kGIFarSide[2] = {32, 36};

// The mean red, green and blue of a rectangle (rows from the top; ends excluded).
void MeanOf(const Picture& picture, const int rows[2], const int columns[2], float mean[3])
{
    mean[0] = mean[1] = mean[2] = 0.0f;
    int count = 0;
    for (int y = rows[0]; y < rows[1]; ++y)
        for (int x = columns[0]; x < columns[1]; ++x, ++count)
            for (int c = 0; c < 3; ++c)
                mean[c] += picture.rgb[(size_t(y) * picture.width + size_t(x)) * 3 + size_t(c)];
    for (int c = 0; c < 3; ++c)
        mean[c] /= float(count);
}
}  // namespace

// On both devices: with -metal-kit the irradiance arrives in the shared-exponent format the Metal
// device takes, and the pictures are the same.
TEST(GIBundleScreenshot, TheFloorTakesTheWallsRedInRealTimeAndDarkensWithTheLight)
{
    for (const bool metal : {false, true})
    {
        SCOPED_TRACE(metal ? "-metal-kit" : "OpenGL ES");
        char pattern[] = "/tmp/vexra-gi-shot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string sandbox = pattern;
        const std::string log = sandbox + "/player.log";
        std::vector<std::string> arguments = {VEXRA_PLAYER_PATH, "-bundle", VEXRA_GI_BUNDLE, "-frames", "42",
                                              "-screen", "64x48@1", "-display-mode", "manual"};
        if (metal)
            arguments.push_back("-metal-kit");
        const int code = RunPlayer(arguments, LeakCheckedEnvironment(sandbox), log);
        const std::string output = ReadText(log);
        ASSERT_EQ(code, 0) << output;
        EXPECT_NE(output.find("LightSwitch on 'Lamp': light off at frame 31"), std::string::npos) << output;
        EXPECT_NE(output.find("Glow on 'Wall': emission 0 0.6 0 at frame 38"), std::string::npos) << output;
        // The probe at the box centre, lit by the GI at frame 30: its ambient term's red above its blue
        // by 5 percent (the wall's red against the blue sky it also sees).
        const std::string probeLine = "ProbeReport on 'Centre': ambient ";
        const size_t probeAt = output.find(probeLine);
        ASSERT_NE(probeAt, std::string::npos) << output;
        float ambient[3] = {0, 0, 0};
        ASSERT_EQ(std::sscanf(output.c_str() + probeAt + probeLine.size(), "%f %f %f", &ambient[0], &ambient[1], &ambient[2]), 3)
            << output.substr(probeAt, 80);
        EXPECT_GT(ambient[0], 0.05f) << "the centre probe is lit";
        EXPECT_GT(ambient[0], 1.05f * ambient[2]) << ambient[0] << " " << ambient[1] << " " << ambient[2];
        EXPECT_EQ(output.find("Error adding Enlighten"), std::string::npos) << output;
        EXPECT_EQ(output.find("Failed opening GI file"), std::string::npos) << output;
        EXPECT_EQ(output.find("is missing."), std::string::npos) << output;

        Picture lit, dark;
        std::string error;
        ASSERT_TRUE(DecodePNG(sandbox + "/Documents/gi-box.png", lit, error)) << error << "\n" << output;
        ASSERT_TRUE(DecodePNG(sandbox + "/Documents/gi-box-dark.png", dark, error)) << error << "\n" << output;
        ASSERT_EQ(lit.width, 64u);
        ASSERT_EQ(lit.height, 48u);
        ExpectPictureMatchesGolden(lit, std::string(VEXRA_SOURCE_DIR) + "/Samples/GIBundle/gi-box.ppm.txt", 3);

        float near[3], far[3], off[3];
        MeanOf(lit, kGIFloorRows, kGINearWall, near);
        MeanOf(lit, kGIFloorRows, kGIFarSide, far);
        EXPECT_GT(near[1], 40.0f) << "the floor is lit";
        EXPECT_GT(near[0], 1.2f * near[1]) << near[0] << " " << near[1];
        EXPECT_GT(near[0] / near[1], far[0] / far[1] + 0.1f) << far[0] << " " << far[1];
        MeanOf(dark, kGIFloorRows, kGINearWall, off);
        EXPECT_LT(off[0], 0.1f * near[0]) << "within three frames of the light going off";
        EXPECT_GT(off[2], 15.0f) << "the skybox lights the floor through the GI environment";
        EXPECT_GT(off[2], 3.0f * off[0]) << off[0] << " " << off[2];

        // The wall's green emission, set by its script at frame 38, is on the floor by frame 40.
        Picture glow;
        ASSERT_TRUE(DecodePNG(sandbox + "/Documents/gi-box-glow.png", glow, error)) << error << "\n" << output;
        float glowNear[3], glowFar[3];
        MeanOf(glow, kGIFloorRows, kGINearWall, glowNear);
        MeanOf(glow, kGIFloorRows, kGIFarSide, glowFar);
        EXPECT_GT(glowNear[1], off[1] + 20.0f) << "green " << glowNear[1] << " after the emission, " << off[1] << " before";
        EXPECT_GT(glowNear[1], 2.0f * glowNear[0]) << glowNear[0] << " " << glowNear[1];
        EXPECT_GT(glowNear[1], glowFar[1]) << "the floor nearer the wall takes more of its glow";
        EXPECT_EQ(output.find("Initializing Metal device caps") != std::string::npos, metal) << output;
        EXPECT_EQ(output.find("texture upload refused"), std::string::npos) << output;
        std::filesystem::remove_all(sandbox);
    }
}

// An exception nothing catches on the main thread: a bundle whose script drops objects at frame 5
// whose finalizer throws (the frame's finalizers run on the main thread). The domain's
// unhandled-exception event hands it to the engine assembly's catcher, which logs it, keeps its
// texts for the crash report and traps: the player ends by SIGTRAP with the report in its log,
// after the script's line and before any later frame's.
TEST(UncaughtScriptException, OnTheMainThreadEndsThePlayerByTheTrapWithItsTexts)
{
    char pattern[] = "/tmp/vexra-uncaught-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string sources = sandbox + "/sources";
    const std::string bundle = sandbox + "/bundle";
    std::filesystem::create_directories(sources);
    std::ofstream(sources + "/build-settings.txt") << "scene Faulty\n";
    std::ofstream(sources + "/Faulty.scene") << "Camera\n+ Camera clearFlags=2 backgroundColor=\"0,0,0\"\n"
                                                "Releaser\n+ Sample.FaultyRelease frame=5 message=\"the release failed\"\n"
                                                "Clock\n+ Sample.Clock frames=12\n";
    const std::string toolLog = sandbox + "/tool.log";
    ASSERT_EQ(RunPlayer({VEXRA_SERIALIZED_FILE_TOOL, "bundle", sources, bundle}, {}, toolLog), 0) << ReadText(toolLog);
    ASSERT_EQ(RunPlayer({VEXRA_SERIALIZED_FILE_TOOL, "write", std::string(VEXRA_BUILT_SHADERS) + "/builtin-resources.txt",
                         bundle + "/Data/vexra default resources"},
                        {}, toolLog),
              0)
        << ReadText(toolLog);
    const std::string log = sandbox + "/player.log";
    const int status = SpawnAndWait({VEXRA_PLAYER_PATH, "-bundle", bundle, "-frames", "20", "-screen", "64x48@1",
                                     "-display-mode", "manual", "-random-seed", "1"},
                                    {"VEXRA_SANDBOX_PATH=" + sandbox}, log);
    const std::string output = ReadText(log);
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status)) << status << "\n" << output;
    EXPECT_EQ(WTERMSIG(status), SIGTRAP) << output;
    const size_t dropped = output.find("FaultyRelease on 'Releaser': dropped resources whose release fails at frame 5");
    const size_t logged = output.find("\nInvalidOperationException: the release failed\n");
    const size_t report = output.find("Unhandled managed exception: InvalidOperationException: the release failed\n"
                                      "  at Sample.FaultyResource:Finalize ()");
    ASSERT_NE(dropped, std::string::npos) << output;
    ASSERT_NE(logged, std::string::npos) << "the catcher logs the exception" << output;
    ASSERT_NE(report, std::string::npos) << output;
    EXPECT_LT(dropped, logged);
    EXPECT_LT(logged, report);
    EXPECT_EQ(output.find("Clock on 'Clock': frame 12"), std::string::npos) << "the player ended at the exception" << output;
    EXPECT_EQ(output.find("Uncaught exception:"), std::string::npos) << "no exception reaches the process's end" << output;
    std::filesystem::remove_all(sandbox);
}

// The procedural wall bundle (Samples/ProceduralWallBundle): one wall of the brick package, its
// albedo drawn as it is. Frame 30 shows the graph's red bricks; the wall's script gives the colour
// input a green at frame 31 and frame 33 shows green bricks (within two frames: the manual display
// mode holds each frame until the generator has done what the frame before handed it).
namespace
{
// The middle half of the 64 x 48 frame: the wall.
constexpr int kWallRows[2] = {12, 36}, kWallColumns[2] = {16, 48};
}  // namespace

TEST(ProceduralWallBundle, ANewColourInputIsOnTheWallWithinTwoFrames)
{
    char pattern[] = "/tmp/vexra-procedural-wall-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string sandbox = pattern;
    const std::string log = sandbox + "/player.log";
    const int code = RunPlayer({VEXRA_PLAYER_PATH, "-bundle", VEXRA_PROCEDURAL_WALL_BUNDLE, "-frames", "35", "-screen",
                                "64x48@1", "-display-mode", "manual", "-random-seed", "1"},
                               LeakCheckedEnvironment(sandbox), log);
    const std::string output = ReadText(log);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("Recolour on 'Wall': color 0.2 0.8 0.3 at frame 31"), std::string::npos) << output;
    EXPECT_EQ(output.find("has no colour input"), std::string::npos) << output;
    EXPECT_EQ(output.find("did not settle"), std::string::npos) << output;
    Picture red, green;
    std::string error;
    ASSERT_TRUE(DecodePNG(sandbox + "/Documents/wall-red.png", red, error)) << error << "\n" << output;
    ASSERT_TRUE(DecodePNG(sandbox + "/Documents/wall-green.png", green, error)) << error << "\n" << output;
    ASSERT_EQ(red.width, 64u);
    ASSERT_EQ(red.height, 48u);
    float before[3], after[3];
    MeanOf(red, kWallRows, kWallColumns, before);
    MeanOf(green, kWallRows, kWallColumns, after);
    EXPECT_GT(before[0], 2.0f * before[1]) << "red bricks: " << before[0] << " " << before[1] << " " << before[2];
    EXPECT_GT(after[1], before[1] + 10.0f) << "green " << after[1] << " after the new colour, " << before[1] << " before";
    EXPECT_LT(after[0], 0.5f * before[0]) << "the red is gone: " << after[0] << " after, " << before[0] << " before";
    std::filesystem::remove_all(sandbox);
}

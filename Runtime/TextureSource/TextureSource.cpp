/*
 * Turns the text of a texture source into an engine texture with its levels encoded in the chosen
 * format. Make parses the header into Settings and the pixels into checked expressions or RGBA8
 * images; MakeFromTexels starts from ready rows, and both end in Build. Build creates the texture,
 * fills it level by level and, for a streamed one, appends the bytes to a buffer in m_Resources.
 * The set owns its textures, so they must be written while it lives, and WriteResources belongs
 * after the last Make because sources can share a buffer.
 */
#include "Runtime/TextureSource/TextureSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/PixelBuffer.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/SerializedFileWriter/SourceLines.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/SerializedFileWriter/TextureBlockEncoder.h"
#include "Runtime/TextureSource/TextureImageEncoder.h"

namespace
{
// How a class lays out its images: a Texture2D-style copy with one image after another, or a block
// of slices, volume levels or cube faces.
enum class Layout
{
    // One whole mip chain per image, with the images one stride apart; kArray and kCubeArray
    // follow the same order in their own block.
    kImages,
    kArray,
    // The one layout that goes level by level, with the slices of a level side by side and fewer
    // of them as the levels shrink.
    kVolume,
    kCubeArray,
};

// The classes a source may name: a new texture class adds its row (its images per depth unit,
// whether its images must be square, the setting that gives its depth).
struct TextureClassRow
{
    const char* name;
    // Multiplied by the depth this gives the number of level 0 images a source has to supply: a
    // CubemapArray with cubes=2 needs 12.
    int32_t images;
    bool square;
    Layout layout;
    const char* depthKey;   // null where the class has no depth
};
constexpr TextureClassRow kClasses[] = {
    {"Texture2D", 1, false, Layout::kImages, nullptr},
    {"Cubemap", 6, true, Layout::kImages, nullptr},
    {"Texture2DArray", 1, false, Layout::kArray, "slices"},
    {"Texture3D", 1, false, Layout::kVolume, "depth"},
    {"CubemapArray", 6, true, Layout::kCubeArray, "cubes"},
};
// Shown in the error for an unknown class; it is written by hand and has to be kept in step with
// kClasses.
constexpr const char* kClassList = "Texture2D, Cubemap, Texture2DArray, Texture3D, CubemapArray";

// Formats the tool writes: uncompressed ones through the image blits, compressed ones through an
// encoder.
enum class Encoding
{
    kBlit,
    kDXT,
    kASTC,
    kETC,
    kPVRTC,
};
struct FormatRow
{
    const char* name;
    int32_t format;
    // Selects the branch in EncodeLevel; kBlit rows bypass it, and Build converts them with
    // BlitImage.
    Encoding encoding;
    int32_t blockWidth, blockHeight;   // ASTC
};
// Names are matched exactly, case included, and a row's number works in a source as well. The
// block sides are used by the ASTC encoder and are 0 for the other rows.
constexpr FormatRow kFormats[] = {
    {"Alpha8", kTexFormatAlpha8, Encoding::kBlit, 0, 0},
    {"ARGB4444", kTexFormatARGB4444, Encoding::kBlit, 0, 0},
    {"RGB24", kTexFormatRGB24, Encoding::kBlit, 0, 0},
    {"RGBA32", kTexFormatRGBA32, Encoding::kBlit, 0, 0},
    {"ARGB32", kTexFormatARGB32, Encoding::kBlit, 0, 0},
    {"RGB565", kTexFormatRGB565, Encoding::kBlit, 0, 0},
    {"R16", kTexFormatR16, Encoding::kBlit, 0, 0},
    {"RGBA4444", kTexFormatRGBA4444, Encoding::kBlit, 0, 0},
    {"BGRA32", kTexFormatBGRA32, Encoding::kBlit, 0, 0},
    {"RHalf", kTexFormatRHalf, Encoding::kBlit, 0, 0},
    {"RGHalf", kTexFormatRGHalf, Encoding::kBlit, 0, 0},
    {"RGBAHalf", kTexFormatRGBAHalf, Encoding::kBlit, 0, 0},
    {"RFloat", kTexFormatRFloat, Encoding::kBlit, 0, 0},
    {"RGFloat", kTexFormatRGFloat, Encoding::kBlit, 0, 0},
    {"RGBAFloat", kTexFormatRGBAFloat, Encoding::kBlit, 0, 0},
    {"DXT1", kTexFormatDXT1, Encoding::kDXT, 0, 0},
    {"DXT5", kTexFormatDXT5, Encoding::kDXT, 0, 0},
    {"PVRTC_RGB4", kTexFormatPVRTC_RGB4, Encoding::kPVRTC, 0, 0},
    {"PVRTC_RGBA4", kTexFormatPVRTC_RGBA4, Encoding::kPVRTC, 0, 0},
    {"ETC_RGB4", kTexFormatETC_RGB4, Encoding::kETC, 0, 0},
    {"ETC2_RGB", kTexFormatETC2_RGB, Encoding::kETC, 0, 0},
    {"ETC2_RGBA8", kTexFormatETC2_RGBA8, Encoding::kETC, 0, 0},
    {"ASTC_RGB_4x4", 48, Encoding::kASTC, 4, 4},
    {"ASTC_RGB_5x5", 49, Encoding::kASTC, 5, 5},
    {"ASTC_RGB_6x6", 50, Encoding::kASTC, 6, 6},
    {"ASTC_RGB_8x8", 51, Encoding::kASTC, 8, 8},
    {"ASTC_RGB_10x10", 52, Encoding::kASTC, 10, 10},
    {"ASTC_RGB_12x12", 53, Encoding::kASTC, 12, 12},
    {"ASTC_RGBA_4x4", 54, Encoding::kASTC, 4, 4},
    {"ASTC_RGBA_5x5", 55, Encoding::kASTC, 5, 5},
    {"ASTC_RGBA_6x6", 56, Encoding::kASTC, 6, 6},
    {"ASTC_RGBA_8x8", 57, Encoding::kASTC, 8, 8},
    {"ASTC_RGBA_10x10", 58, Encoding::kASTC, 10, 10},
    {"ASTC_RGBA_12x12", 59, Encoding::kASTC, 12, 12},
};

// Accepts a row's name or its number: 54 and ASTC_RGBA_4x4 find the same row. Text counts as a
// number when strtol consumes the whole of it. The result points into the static table, or is null
// when no row matches.
const FormatRow* FindFormat(const std::string& text)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    const bool numeric = end != text.c_str() && *end == 0;
    for (const FormatRow& row : kFormats)
        if (numeric ? row.format == number : text == row.name)
            return &row;
    return nullptr;
}

// Integer expressions of the formula: precedence climbing over | ^ & << >> + - * / %.
class Expression
{
public:
    struct Variables
    {
        // The values a formula can name. Evaluate takes them in this order from a braced list in
        // Build, so reordering them would silently swap their meaning.
        int64_t x, y, level, image, w, h;
    };
    Expression(const std::string& text) : m_Text(text) {}
    // False with the reason when the text is not an expression (checked once, with zeros).
    bool Check(std::string& error)
    {
        // Runs the same parse as Evaluate. The path through the text does not depend on the
        // variables' values, so a text that passes with zeros also parses for every texel.
        m_Variables = {};
        m_At = 0;
        m_Depth = 0;
        m_Error.clear();
        Parse(0);
        // Text left over after a complete expression is an error too: in 'x)' the parse stops at
        // the ')' and reports it.
        if (m_Error.empty() && m_At != m_Text.size())
            m_Error = "unexpected '" + m_Text.substr(m_At, 1) + "'";
        error = m_Error;
        return m_Error.empty();
    }
    // Parses the text again for each call, with nothing compiled beforehand. Call Check first: a
    // syntax error here is recorded but not returned, and the result would be a partial value.
    int64_t Evaluate(const Variables& variables)
    {
        m_Variables = variables;
        m_At = 0;
        m_Depth = 0;
        m_Error.clear();
        return Parse(0);
    }

private:
    // Higher numbers bind tighter, in the same order as in C. 0 means that the text is no
    // operator, which ends the loop in Parse.
    static int Precedence(const std::string& op)
    {
        if (op == "|")
            return 1;
        if (op == "^")
            return 2;
        if (op == "&")
            return 3;
        if (op == "<<" || op == ">>")
            return 4;
        if (op == "+" || op == "-")
            return 5;
        if (op == "*" || op == "/" || op == "%")
            return 6;
        return 0;
    }
    std::string PeekOperator() const
    {
        if (m_At >= m_Text.size())
            return std::string();
        // The shifts are the two-character operators and are tried first; a single '<' or '>' is
        // not in the list below and gives an empty string.
        if (m_Text.compare(m_At, 2, "<<") == 0 || m_Text.compare(m_At, 2, ">>") == 0)
            return m_Text.substr(m_At, 2);
        const char c = m_Text[m_At];
        return std::strchr("|^&+-*/%", c) != nullptr ? std::string(1, c) : std::string();
    }
    // Takes operators that bind tighter than minimum and leaves the rest to the caller. In '1+2*3'
    // the call after '+' has minimum 5 and still takes '*', giving 7.
    int64_t Parse(int minimum)
    {
        int64_t left = Primary();
        for (;;)
        {
            const std::string op = PeekOperator();
            const int precedence = Precedence(op);
            // Stopping at equal precedence makes operators group from the left: in '8-3-2' the
            // inner call returns 3 at the second '-', so the result is 5-2 = 3. The error test
            // ends the loop once anything has failed.
            if (precedence == 0 || precedence <= minimum || !m_Error.empty())
                return left;
            m_At += op.size();
            const int64_t right = Parse(precedence);
            // Both operands lie within 2^31 in magnitude, so the largest product or shift is 2^62
            // and fits in 64 bits before the clamp. Division by zero and shift counts out of range
            // give 0, so a formula has a value for every texel.
            if (op == "|")
                left |= right;
            else if (op == "^")
                left ^= right;
            else if (op == "&")
                left &= right;
            else if (op == "<<")
                left = right >= 0 && right < 32 ? left << right : 0;
            else if (op == ">>")
                left = right >= 0 && right < 63 ? left >> right : 0;
            else if (op == "+")
                left += right;
            else if (op == "-")
                left -= right;
            else if (op == "*")
                left *= right;
            else if (op == "/")
                left = right != 0 ? left / right : 0;
            else
                left = right != 0 ? left % right : 0;
            // Bounded so that no step of a long formula can overflow.
            left = std::clamp<int64_t>(left, -(int64_t(1) << 31), int64_t(1) << 31);
        }
    }
    // Reads one operand: a bracketed expression, a negated operand, a number or a variable. On an
    // error it sets m_Error and returns 0, and the callers unwind without reading further
    // operators.
    int64_t Primary()
    {
        if (m_At >= m_Text.size())
        {
            m_Error = "an expression ends early";
            return 0;
        }
        const char c = m_Text[m_At];
        // Nesting is bounded so that no formula can exhaust the stack.
        if ((c == '(' || c == '-') && ++m_Depth > kMaxDepth)
        {
            m_Error = "the expression nests too deep";
            return 0;
        }
        // Lowers the depth again on each return below, so the limit counts open brackets and
        // signs, not their total: '(x)+(y)' reaches depth 1 only.
        struct Leave
        {
            int& depth;
            bool nested;
            ~Leave() { depth -= nested ? 1 : 0; }
        } leave{m_Depth, c == '(' || c == '-'};
        if (c == '(')
        {
            ++m_At;
            const int64_t value = Parse(0);
            if (m_At >= m_Text.size() || m_Text[m_At] != ')')
            {
                // An error from inside the brackets explains more than the missing ')', so the
                // first one is kept.
                if (m_Error.empty())
                    m_Error = "a '(' is not closed";
                return 0;
            }
            ++m_At;
            return value;
        }
        if (c == '-')
        {
            ++m_At;
            // The sign applies to the next operand alone, before any binary operator: '-x+3' is
            // (-x)+3, and '--x' is x.
            return -Primary();
        }
        if (c >= '0' && c <= '9')
        {
            int64_t value = 0;
            while (m_At < m_Text.size() && m_Text[m_At] >= '0' && m_Text[m_At] <= '9')
            {
                // Capped at each digit, so a number of any length stops at 2^31 instead of
                // overflowing.
                value = std::min<int64_t>(value * 10 + (m_Text[m_At] - '0'), int64_t(1) << 31);
                ++m_At;
            }
            return value;
        }
        // A name is the longest run of letters, so 'xy' is one unknown name and not x times y.
        size_t end = m_At;
        while (end < m_Text.size() && std::isalpha(static_cast<unsigned char>(m_Text[end])))
            ++end;
        const std::string name = m_Text.substr(m_At, end - m_At);
        m_At = end;
        if (name == "x")
            return m_Variables.x;
        if (name == "y")
            return m_Variables.y;
        if (name == "level")
            return m_Variables.level;
        if (name == "image")
            return m_Variables.image;
        if (name == "w")
            return m_Variables.w;
        if (name == "h")
            return m_Variables.h;
        // With no letters found m_At has not moved; the error set here is what ends the parse.
        m_Error = name.empty() ? "unexpected '" + std::string(1, c) + "'" : "unknown name '" + name + "'";
        return 0;
    }

    // Each '(' or '-' costs a level of recursion; the 65th one open at the same time is refused.
    static constexpr int kMaxDepth = 64;
    std::string m_Text;
    size_t m_At = 0;
    int m_Depth = 0;
    Variables m_Variables{};
    std::string m_Error;
};

// The whole text must be a decimal number within the limits, which have to fit in 32 bits for the
// cast below. On failure value keeps what it had, and empty text fails.
bool ToInt(const std::string& text, int64_t minimum, int64_t maximum, int32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != 0 || parsed < minimum || parsed > maximum)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Starts with the values a header gets when it leaves a setting out. After ParseHeader succeeds,
// klass and format are set, both sides are at least 1, and depth is 1 for classes without a depth
// key.
struct Settings
{
    const TextureClassRow* klass = nullptr;
    int32_t width = 0, height = 0, depth = 1;
    const FormatRow* format = nullptr;
    int32_t mips = 0, readable = 1, filter = 1, aniso = 1, wrap = 0, colorSpace = 0;
    float mipBias = 0.0f;
    std::string name, stream;
};

// Limit for slices, depth and cubes alike; WriterCaps also uses it to size the array limit.
constexpr int32_t kMaxSourceDepth = 2048;

// Expects a line with at least one word, the class. The remaining words are read from left to
// right, so a repeated setting keeps its last value. On failure error holds the reason without
// file or line, which the caller adds.
bool ParseHeader(const SourceLine& line, Settings& settings, std::string& error)
{
    // The class is settled before the settings, as it decides which depth key is accepted.
    for (const TextureClassRow& row : kClasses)
        if (line.words[0] == row.name)
            settings.klass = &row;
    if (settings.klass == nullptr)
    {
        error = "'" + line.words[0] + "' is not a texture class this tool writes (" + kClassList + ")";
        return false;
    }
    settings.format = FindFormat("RGBA32");
    bool sized = false;
    for (size_t i = 1; i < line.words.size(); ++i)
    {
        const std::string& word = line.words[i];
        // Split at the first '=', so a value may contain more of them; a word that begins with '='
        // has no key and is refused.
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0)
        {
            error = "'" + word + "' is not setting=value";
            return false;
        }
        const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        // Shared by the small integer settings: the range starts at 0, and a bad value leaves the
        // reason in error.
        auto flag = [&](int32_t& target, int64_t maximum) {
            if (!ToInt(value, 0, maximum, target))
            {
                error = Format("setting '%s' takes 0 to %lld", key.c_str(), static_cast<long long>(maximum)).c_str();
                return false;
            }
            return true;
        };
        // The integer settings are parsed inside the condition of one branch below: a bad value
        // returns false there, and a good one falls to the next branch, which just continues. A
        // new one must be added to both, or it is stored and then reported as unknown.
        if (key == "size")
        {
            // Split at the first 'x': 20x12 gives 20 and 12, while 4x4x4 fails because '4x4' is
            // not a number.
            const size_t x = value.find('x');
            if (x == std::string::npos || !ToInt(value.substr(0, x), 1, Texture2D::kMaxTextureSide, settings.width) ||
                !ToInt(value.substr(x + 1), 1, Texture2D::kMaxTextureSide, settings.height))
            {
                error = "'" + word + "' is not size=WxH with sides of 1 to 16384";
                return false;
            }
            sized = true;
        }
        else if (key == "format")
        {
            settings.format = FindFormat(value);
            if (settings.format == nullptr)
            {
                error = "'" + value + "' is not a format this tool writes";
                return false;
            }
        }
        else if (key == "mips" ? !flag(settings.mips, 1)
                 : key == "readable" ? !flag(settings.readable, 1)
                 : key == "filter" ? !flag(settings.filter, 2)
                 : key == "aniso" ? !flag(settings.aniso, 16)
                 : key == "wrap" ? !flag(settings.wrap, 1)
                 : key == "colorspace" ? !flag(settings.colorSpace, 1)
                 : false)
            return false;
        else if (key == "mips" || key == "readable" || key == "filter" || key == "aniso" || key == "wrap" ||
                 key == "colorspace")
            continue;
        else if (key == "mipbias")
        {
            char* end = nullptr;
            // The end pointer must reach the end of the value, so '0.5f' is refused rather than
            // read as 0.5.
            settings.mipBias = std::strtof(value.c_str(), &end);
            if (end == value.c_str() || *end != 0)
            {
                error = "setting 'mipbias' takes a number";
                return false;
            }
        }
        else if (settings.klass->depthKey != nullptr && key == settings.klass->depthKey)
        {
            if (!ToInt(value, 1, kMaxSourceDepth, settings.depth))
            {
                error = Format("setting '%s' takes 1 to %d", key.c_str(), kMaxSourceDepth).c_str();
                return false;
            }
        }
        else if (key == "name")
            settings.name = value;
        else if (key == "stream")
        {
            if (value.empty())
            {
                error = "setting 'stream' takes a file name";
                return false;
            }
            settings.stream = value;
        }
        else
        {
            // Another class's depth key ends up here too, such as depth on a Texture2D.
            error = settings.klass->name + std::string(" has no setting '") + key + "'";
            return false;
        }
    }
    if (!sized)
    {
        error = "the size is missing (size=WxH)";
        return false;
    }
    // Checked after the loop, as are the size and PVRTC tests, because the settings may come in
    // any order.
    if (settings.klass->square && settings.width != settings.height)
    {
        error = std::string(settings.klass->name) + " images must be square";
        return false;
    }
    // A power of two has a single bit set, so n & (n - 1) is 0: for 8 it is 8 & 7 = 0, for 12 it
    // is 12 & 11 = 8. The PVRTC encoder returns nothing for other sides.
    if (settings.format->encoding == Encoding::kPVRTC &&
        ((settings.width & (settings.width - 1)) != 0 || (settings.height & (settings.height - 1)) != 0))
    {
        error = "PVRTC needs sides that are powers of two";
        return false;
    }
    return true;
}

bool ParseHexTexel(const std::string& word, uint8_t out[4])
{
    if (word.size() != 8)
        return false;
    // strtol alone would accept a sign or a space, so '+f' would pass as 15; each character is
    // checked first.
    if (!std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
        return false;
    // Two digits per channel, red first: ff800040 gives 255, 128, 0, 64.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(std::strtol(word.substr(static_cast<size_t>(i) * 2, 2).c_str(), nullptr, 16));
    return true;
}

// Level of the next size from a level by 2x2 averages (an odd last column or row repeats).
std::vector<uint8_t> HalveLevel(const std::vector<uint8_t>& texels, int32_t width, int32_t height)
{
    // Sides halve rounding down but not below 1, as in Build, so the result has the size Build
    // expects for the next level.
    const int32_t w = std::max(width >> 1, 1), h = std::max(height >> 1, 1);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 4; ++c)
            {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx)
                    {
                        // The clamp acts when a side is already 1: the second column or row then
                        // reads the first again, and a 4x1 level averages pairs along x.
                        const int32_t sx = std::min(x * 2 + dx, width - 1), sy = std::min(y * 2 + dy, height - 1);
                        sum += texels[(static_cast<size_t>(sy) * width + sx) * 4 + c];
                    }
                // Adding 2 rounds to the nearest value: a sum of 50 gives 13 where plain division
                // would give 12.
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

// The level's bytes in the texture's format.
bool EncodeLevel(const FormatRow& format, const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                 uint8_t* destination, int64_t destinationBytes, std::string& error)
{
    // Encodes into a temporary array first, so the destination is not touched unless the size
    // turns out right.
    dynamic_array<uint8_t> blocks(MemLabel::TempAlloc);
    switch (format.encoding)
    {
        case Encoding::kBlit:
            return false;   // blitted into the level's view by the caller
        case Encoding::kDXT:
            blocks = EncodeDXTImage(rgba.data(), width, height, format.format == kTexFormatDXT5);
            break;
        case Encoding::kASTC:
            blocks = EncodeASTCImage(rgba.data(), width, height, format.blockWidth, format.blockHeight);
            break;
        case Encoding::kETC:
            blocks = EncodeETCImage(rgba.data(), width, height, format.format == kTexFormatETC2_RGBA8);
            break;
        case Encoding::kPVRTC:
            blocks = EncodePVRTC4Image(rgba.data(), width, height, format.format == kTexFormatPVRTC_RGBA4);
            break;
    }
    // The encoder works out its size from its own block rules and the engine from its format
    // tables. They must agree, since the copy below would otherwise overrun the level or leave
    // part of it unfilled.
    if (static_cast<int64_t>(blocks.size()) != destinationBytes)
    {
        error = Format("the %s encoder gave %zu bytes for a %dx%d level, not %lld", format.name, blocks.size(), width,
                       height, static_cast<long long>(destinationBytes))
                    .c_str();
        return false;
    }
    std::memcpy(destination, blocks.data(), blocks.size());
    return true;
}

// Reverses the bytes of each unit in place: with unit 2, 01 02 03 04 becomes 02 01 04 03. Units of
// 0 and 1 change nothing.
void SwapUnits(uint8_t* data, size_t size, size_t unit)
{
    for (size_t at = 0; unit > 1 && at + unit <= size; at += unit)
        std::reverse(data + at, data + at + unit);
}

// Where a texture's images go: image after image (stride), or a volume's levels one after another.
struct Target
{
    // Points into the texture's own storage and is not owned here; null tells Build that the
    // texture could not be set up.
    uint8_t* data = nullptr;
    uint64_t size = 0;
    // Bytes from one image to the next, mip levels included; 0 for a volume, whose offsets are
    // worked out per level.
    uint64_t imageStride = 0;
};

// The tool writes textures for any device (the reader checks what its own device takes), so
// creation sees a device with every texture class while a source is made.
class WriterCaps
{
public:
    // Copies the global capabilities before raising them and puts them back in the destructor, so
    // the change lasts as long as the object's scope.
    WriterCaps() : m_Caps(GetGraphicsCaps()), m_Saved(m_Caps)
    {
        m_Caps.supports2DArrayTextures = m_Caps.supports3DTextures = m_Caps.hasCubeArrayTextures = true;
        m_Caps.npotSupport = 2;
        // The limits are raised and not simply set, so a device that already allows more keeps its
        // own.
        m_Caps.maxTextureSize = std::max(m_Caps.maxTextureSize, Texture2D::kMaxTextureSide);
        m_Caps.maxCubeMapSize = std::max(m_Caps.maxCubeMapSize, Texture2D::kMaxTextureSide);
        // Counted in faces for cube arrays: 2048 cubes of 6 faces need 12288 layers.
        m_Caps.maxTextureArraySlices = std::max(m_Caps.maxTextureArraySlices, kMaxSourceDepth * 6);
    }
    ~WriterCaps() { m_Caps = m_Saved; }
    WriterCaps(const WriterCaps&) = delete;
    WriterCaps& operator=(const WriterCaps&) = delete;

private:
    // A reference to the global capabilities, declared before m_Saved because members are
    // initialised in this order and the copy is taken through it.
    GraphicsCaps& m_Caps;
    GraphicsCaps m_Saved;
};

// Produces an object of the class and resets it to its defaults before anything is set; null
// passes through for the caller to report.
template <class T>
T* ProduceTexture()
{
    T* texture = Object::Produce<T>();
    if (texture != nullptr)
        texture->Reset();
    return texture;
}

// The texture of the settings with room for its images; target.data stays null when the engine
// refuses it.
Texture* CreateTexture(const Settings& settings, int32_t images, Target& target)
{
    const bool mips = settings.mips != 0;
    const int32_t w = settings.width, h = settings.height, format = settings.format->format;
    // Stays in force until the function returns, so each InitTexture below sees the raised limits.
    WriterCaps caps;
    switch (settings.klass->layout)
    {
        case Layout::kImages:
        {
            Texture2D* texture =
                settings.klass->images == 6 ? ProduceTexture<Cubemap>() : ProduceTexture<Texture2D>();
            // The chain of the data's own size, whatever sizes a device would round it to.
            const int32_t chain = mips ? CalculateMipMapCount(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1) : 1;
            if (texture != nullptr &&
                texture->InitTexture(w, h, format, mips ? Texture2D::kMipmapMask : 0, images, chain, 0) &&
                texture->GetCPUData() != nullptr)
            {
                // The images are stored in one allocation, one mip chain each, so the total is the
                // image size times the image count and the stride is the image size.
                SharedTextureData& data = *texture->GetCPUData();
                const uint64_t image = static_cast<uint64_t>(data.GetImageSize());
                target = {data.GetData(), image * static_cast<uint64_t>(data.GetImageCount()), image};
            }
            // Returned even when InitTexture refused it, so that Build can take ownership and
            // delete it; target.data is then still null.
            return texture;
        }
        case Layout::kArray:
        {
            Texture2DArray* texture = ProduceTexture<Texture2DArray>();
            if (texture != nullptr && texture->InitTexture(w, h, settings.depth, format, mips))
                target = {texture->GetImageData(), texture->GetDataSize(), texture->GetSliceSize()};
            return texture;
        }
        case Layout::kVolume:
        {
            Texture3D* texture = ProduceTexture<Texture3D>();
            if (texture != nullptr && texture->InitTexture(w, h, settings.depth, format, mips))
                target = {texture->GetImageData(), texture->GetDataSize(), 0};
            return texture;
        }
        case Layout::kCubeArray:
        {
            CubemapArray* texture = ProduceTexture<CubemapArray>();
            // Depth counts cubes while the stride is one face, so image 7 is face 1 of the second
            // cube.
            if (texture != nullptr && texture->InitializeTexture(w, h, settings.depth, format, mips))
                target = {texture->GetImageData(), texture->GetDataSize(), texture->GetFaceSize()};
            return texture;
        }
    }
    return nullptr;
}

// 2x2x2 average of two slices of the level above (a volume's odd last slice repeats).
std::vector<uint8_t> AverageSlices(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Both slices must have the same size, as the result and the loop use the first one's. Adding
    // 1 rounds halves up: 12 and 45 give 29.
    std::vector<uint8_t> out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) / 2);
    return out;
}
}  // namespace

// The folder is put before relative stream names when files are written. swapTexels is for files
// of the other byte order and affects texels kept inside the texture, not streamed ones.
TextureSourceSet::TextureSourceSet(const core::string& resourceFolder, bool swapTexels)
    : m_ResourceFolder(resourceFolder), m_SwapTexels(swapTexels)
{
}

// Deletes the textures of the set, including those that failed half-way through Build, so pointers
// returned by Make are not valid beyond the set's life.
TextureSourceSet::~TextureSourceSet()
{
    for (Texture* texture : m_Textures)
    {
        texture->MainThreadCleanup();
        Object::Delete(texture);
    }
}

// What a source's text (or a header and its texels) gave: the settings, level 0 of every image in
// RGBA8 (row 0 first) or the formula for every level.
struct TextureSourceSet::Parsed
{
    Settings settings;
    // Left without texels when a formula is given; otherwise each image has exactly width x height
    // x 4 bytes, which both callers check before Build.
    std::vector<std::vector<uint8_t>> levelZero;
    // Holds four expressions, for red, green, blue and alpha, or is empty; Build decides by this
    // which source of pixels to use.
    std::vector<Expression> formula;
};

// Returns a texture that the set keeps, or null with file, line and reason in outError. The text
// is fully checked before Build creates anything, so a syntax error leaves the set unchanged.
Texture* TextureSourceSet::Make(const core::string& text, const core::string& fileName, core::string& outError)
{
    std::vector<SourceLine> lines;
    if (!SplitSourceLines(text, fileName, lines, outError))
        return nullptr;
    auto fail = [&](int number, const std::string& what) -> Texture* {
        outError = Format("%s line %d: %s", fileName.c_str(), number, what.c_str()).c_str();
        return nullptr;
    };
    if (lines.empty())
        return fail(1, "the source names no texture class");
    Settings settings;
    std::string error;
    if (!ParseHeader(lines[0], settings, error))
        return fail(lines[0].number, error);
    if (lines.size() < 2)
        return fail(lines[0].number, "no pixels follow (formula or hex rows)");

    // The product of faces and depth: 6 for a Cubemap, 12 for a CubemapArray with cubes=2, and the
    // slice count for arrays and volumes.
    const int32_t images = settings.klass->images * settings.depth;
    // Level 0 of every image in RGBA8, or the formula for every level.
    std::vector<std::vector<uint8_t>> levelZero(static_cast<size_t>(images));
    std::vector<Expression> formula;
    if (lines[1].words[0] == "formula")
    {
        if (lines[1].words.size() != 5)
            return fail(lines[1].number, "formula takes four expressions: red, green, blue, alpha");
        for (size_t i = 1; i < 5; ++i)
        {
            formula.emplace_back(lines[1].words[i]);
            // Each expression is checked once here, because Evaluate does not report errors.
            // Expressions are separate words, so one containing a space would be counted as two.
            if (!formula.back().Check(error))
                return fail(lines[1].number, "'" + lines[1].words[i] + "': " + error);
        }
        if (lines.size() > 2)
            return fail(lines[2].number, "nothing may follow the formula");
    }
    else
    {
        // -1 means that no image has been started; after that it is the index of the image the
        // rows go to.
        int32_t image = -1;
        // Points into levelZero, which has its final size already, so the pointer stays valid
        // while rows are added.
        std::vector<uint8_t>* rows = nullptr;
        int lastNumber = lines[1].number;
        for (size_t i = 1; i < lines.size(); ++i)
        {
            const SourceLine& line = lines[i];
            lastNumber = line.number;
            if (line.words[0] == "image")
            {
                int32_t index = 0;
                if (line.words.size() != 2 || !ToInt(line.words[1], 0, images - 1, index))
                    return fail(line.number, Format("image takes an index of 0 to %d", images - 1).c_str());
                // Images must come in order from 0, without gaps or repeats. A row therefore
                // belongs to the latest image line, and the check below has just one earlier image
                // to look at.
                if (index != image + 1)
                    return fail(line.number, Format("expected image %d", image + 1).c_str());
                // A short image is reported where the next one begins; the last image has no such
                // line and is checked after the loop.
                if (rows != nullptr && rows->size() != static_cast<size_t>(settings.width) * settings.height * 4)
                    return fail(line.number, Format("image %d has fewer than %d rows", image, settings.height).c_str());
                image = index;
                rows = &levelZero[static_cast<size_t>(image)];
                continue;
            }
            if (image < 0)
            {
                // A single-image class may leave out the image line; with more images the rows
                // would be ambiguous.
                if (images != 1)
                    return fail(line.number, "the rows of each image follow its 'image N' line");
                image = 0;
                rows = &levelZero[0];
            }
            if (line.words.size() != static_cast<size_t>(settings.width))
                return fail(line.number, Format("a row holds %d texels, not %zu", settings.width, line.words.size()).c_str());
            // Tested before the row is added, so the error names the first row too many, and the
            // data cannot grow beyond the image's size.
            if (rows->size() >= static_cast<size_t>(settings.width) * settings.height * 4)
                return fail(line.number, Format("image %d has more than %d rows", image, settings.height).c_str());
            for (const std::string& word : line.words)
            {
                uint8_t texel[4];
                if (!ParseHexTexel(word, texel))
                    return fail(line.number, "'" + word + "' is not a texel RRGGBBAA in hex");
                rows->insert(rows->end(), texel, texel + 4);
            }
        }
        // Catches a short last image and images that were not given at all: a Cubemap that stops
        // after image 1 is reported for image 2.
        for (int32_t i = 0; i < images; ++i)
            if (levelZero[static_cast<size_t>(i)].size() != static_cast<size_t>(settings.width) * settings.height * 4)
                return fail(lastNumber, Format("image %d has fewer than %d rows", i, settings.height).c_str());
    }

    // The three are moved from here and must not be used afterwards; Build works on parsed alone.
    Parsed parsed{std::move(settings), std::move(levelZero), std::move(formula)};
    return Build(parsed, fileName, lines[0].number, outError);
}

// The entry for a caller that already has the pixels: the header has the same syntax as in Make,
// and rows are RGBA8 with row 0 first, taken by value so they can be moved on.
Texture* TextureSourceSet::MakeFromTexels(const core::string& header, std::vector<uint8_t> rows,
                                          const core::string& fileName, core::string& outError)
{
    std::vector<SourceLine> lines;
    if (!SplitSourceLines(header, fileName, lines, outError))
        return nullptr;
    Settings settings;
    std::string error;
    // ParseHeader runs only when there is exactly one line, so lines[0] exists; the message below
    // repeats the test to pick its reason.
    if (lines.size() != 1 || !ParseHeader(lines[0], settings, error))
    {
        outError = Format("%s: %s", fileName.c_str(), lines.size() != 1 ? "the header is not one statement" : error.c_str()).c_str();
        return nullptr;
    }
    // Only one image can be passed, so cubes and depths above 1 are refused, as is a buffer of any
    // other length than width x height x 4.
    if (settings.klass->images * settings.depth != 1 || rows.size() != static_cast<size_t>(settings.width) * settings.height * 4)
    {
        outError = Format("%s: %zu bytes of texels for one %dx%d image", fileName.c_str(), rows.size(), settings.width,
                          settings.height).c_str();
        return nullptr;
    }
    Parsed parsed{std::move(settings), {}, {}};
    parsed.levelZero.push_back(std::move(rows));
    return Build(parsed, fileName, lines[0].number, outError);
}

// Expects input that one of the two callers has checked. Errors from here on concern the whole
// texture and are reported at the header's line.
Texture* TextureSourceSet::Build(Parsed& parsed, const core::string& fileName, int headerLine, core::string& outError)
{
    const Settings& settings = parsed.settings;
    const std::vector<std::vector<uint8_t>>& levelZero = parsed.levelZero;
    std::vector<Expression>& formula = parsed.formula;
    auto fail = [&](int number, const std::string& what) -> Texture* {
        outError = Format("%s line %d: %s", fileName.c_str(), number, what.c_str()).c_str();
        return nullptr;
    };
    const int32_t images = settings.klass->images * settings.depth;
    const bool volume = settings.klass->layout == Layout::kVolume;
    std::string error;
    Target target;
    Texture* texture = CreateTexture(settings, images, target);
    if (texture == nullptr)
        return fail(headerLine, std::string(settings.klass->name) + " is not a class of this build");
    // Owned by the set before the first check that can fail, so the early returns below need no
    // clean up.
    m_Textures.push_back(texture);
    if (target.data == nullptr)
        return fail(headerLine, "the engine refuses a texture of that size and format");
    const int32_t format = settings.format->format;
    // The count comes from the created texture and not from the settings, so the loop fills
    // exactly the levels it has room for.
    const int32_t levels = texture->CountMipmaps();
    // The RGBA8 images of the level just done. Averages are taken from these and not from the
    // encoded data, so compression losses do not build up from level to level.
    std::vector<std::vector<uint8_t>> previous;
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t w = std::max(settings.width >> level, 1), h = std::max(settings.height >> level, 1);
        // Size of the level above, from which the averages are made; at level 0 it is the level's
        // own size and is not used.
        const int32_t pw = std::max(settings.width >> std::max(level - 1, 0), 1),
                      ph = std::max(settings.height >> std::max(level - 1, 0), 1);
        // A volume's levels shrink in depth too; its images are the level's slices.
        const int32_t count = volume ? std::max(settings.depth >> level, 1) : images;
        // Where the level begins: in its image's chain, or in the whole block for a volume. For
        // 20x12 RGBA32, level 1 begins after 20*12*4 = 960 bytes.
        const int64_t levelOffset = volume ? ComputeTexture3DSize(settings.width, settings.height, settings.depth, format, level)
                                           : ComputeMipChainSize(settings.width, settings.height, format, level);
        const int64_t bytes = ComputeImageSize(w, h, format);
        std::vector<std::vector<uint8_t>> current(static_cast<size_t>(count));
        for (int32_t image = 0; image < count; ++image)
        {
            std::vector<uint8_t>& rgba = current[static_cast<size_t>(image)];
            // A formula is worked out anew for each level with that level's x, y, w and h, so
            // level can colour the mips differently; given rows are averaged down instead.
            if (!formula.empty())
            {
                rgba.resize(static_cast<size_t>(w) * h * 4);
                // The & 255 wraps values into a byte: 300 is stored as 44 and -1 as 255.
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        for (int32_t c = 0; c < 4; ++c)
                            rgba[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(
                                formula[static_cast<size_t>(c)].Evaluate({x, y, level, image, w, h}) & 255);
            }
            else if (level == 0)
                rgba = levelZero[static_cast<size_t>(image)];
            else if (volume)
            {
                // Slice n of this level comes from slices 2n and 2n+1 above. When the level above
                // has a single slice the limit makes it both, so a 4x8 volume of depth 4 can go on
                // shrinking after its depth reaches 1.
                const size_t last = previous.size() - 1;
                rgba = AverageSlices(HalveLevel(previous[std::min<size_t>(image * 2, last)], pw, ph),
                                     HalveLevel(previous[std::min<size_t>(image * 2 + 1, last)], pw, ph));
            }
            else
                rgba = HalveLevel(previous[static_cast<size_t>(image)], pw, ph);
            // An array's slice 2 at level 1 lies at 2 * imageStride + levelOffset; a volume's lies
            // at levelOffset + 2 * bytes, as its slices are grouped by level.
            const int64_t offset = volume ? levelOffset + image * bytes
                                          : static_cast<int64_t>(image * target.imageStride) + levelOffset;
            // Tested before any write, since both the blit and the encoder's copy go straight into
            // the texture's memory at this offset.
            if (offset < 0 || bytes < 0 || static_cast<uint64_t>(offset + bytes) > target.size)
                return fail(headerLine, "the level does not fit the texture's data");
            if (settings.format->encoding == Encoding::kBlit)
            {
                // The converted pixels are tightly packed, w * 4 bytes a row; the target view has
                // the row length of its own format.
                const ImageReference source{kTexFormatRGBA32, w, h, w * 4, rgba.data()};
                const PixelBufferView view(w, h, w * GetBytesPerPixel(format), format, target.data + offset);
                if (view.IsEmpty())
                    return fail(headerLine, "the level does not fit the texture's data");
                BlitImage(source, view, kBlitCopy);
            }
            else if (!EncodeLevel(*settings.format, rgba, w, h, target.data + offset, bytes, error))
                return fail(headerLine, error.empty() ? "the level does not fit the texture's data" : error);
        }
        // Moved only after all images of the level are done, because a volume's slice reads two
        // images of the level above.
        previous = std::move(current);
    }

    // Without a name setting, 'textures/wall.texture' gives the name 'wall'.
    texture->SetName(settings.name.empty() ? GetLastPathNameComponent(DeletePathNameExtension(fileName)).c_str()
                                           : settings.name.c_str());
    GLTextureSettings& sampler = texture->GetSettings();
    sampler.m_FilterMode = settings.filter;
    sampler.m_Aniso = settings.aniso;
    sampler.m_WrapMode = settings.wrap;
    sampler.m_MipBias = settings.mipBias;
    // Texture2D and the block classes have separate readable settings, so the cast must follow the
    // layout chosen in CreateTexture.
    if (settings.klass->layout == Layout::kImages)
        static_cast<Texture2D*>(texture)->SetIsReadable(settings.readable != 0);
    else
        static_cast<BlockTexture*>(texture)->SetIsReadable(settings.readable != 0);
    texture->SetStoredColorSpaceNoApply(settings.colorSpace);
    if (!settings.stream.empty())
    {
        // An absolute name, or any name when the set has no folder, is used as given; otherwise
        // the folder is put in front. This full path is the key in m_Resources.
        const std::string file = settings.stream[0] == '/' || m_ResourceFolder.empty()
                                     ? settings.stream
                                     : std::string(m_ResourceFolder.c_str()) + "/" + settings.stream;
        // Created empty at the first use; later textures with the same path add to it, which is
        // how several share one file.
        std::vector<uint8_t>& resource = m_Resources[file];
        // Starts each region at a multiple of 16: after 20 bytes, (20 + 15) & ~15 puts the next at
        // 32. The gap is filled with zeros.
        resource.resize((resource.size() + 15) & ~size_t(15));
        const size_t bytes = static_cast<size_t>(target.size);
        // Offset and size are stored in 32 bits, so the whole file has to stay below that limit,
        // or the casts below would cut them off.
        if (resource.size() + bytes > UINT32_MAX)
            return fail(headerLine, "the resource file would pass 4 GB");
        StreamingInfo info;
        // The name is stored as the source gave it, without the folder, so it is resolved by
        // whoever loads the texture.
        info.path = settings.stream.c_str();
        info.offset = static_cast<uint32_t>(resource.size());
        info.size = static_cast<uint32_t>(bytes);
        resource.insert(resource.end(), target.data, target.data + bytes);
        texture->SetStreamData(info);
    }
    else if (m_SwapTexels)
    {
        // Done last and in place, so the made texture holds swapped texels and is meant for
        // writing, not for use. Formats in neither group get unit 0 and stay as they are.
        SwapUnits(target.data, static_cast<size_t>(target.size), IsByteSwapped16Format(format) ? 2 : IsByteSwapped32Format(format) ? 4 : 0);
    }
    return texture;
}

// Writes each buffer to its path, replacing an existing file. It stops at the first failure, and
// files written before that remain.
bool TextureSourceSet::WriteResources(core::string& error) const
{
    for (const auto& [path, bytes] : m_Resources)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A file that could not be opened is also in a failed state here, so one test covers the
        // open and the write.
        if (!file)
        {
            error = Format("cannot write %s", path.c_str()).c_str();
            return false;
        }
    }
    return true;
}

// The path is the joined one Build used as key, folder included, not the bare name from the
// source. Null when no texture streams to it.
const std::vector<uint8_t>* TextureSourceSet::GetResource(const std::string& path) const
{
    const auto found = m_Resources.find(path);
    return found != m_Resources.end() ? &found->second : nullptr;
}

// The whole tool run: makes the sources' textures, then writes the resource files and the
// serialized file. False with a reason in error as soon as one step fails.
bool WriteTextureSources(const std::vector<core::string>& sources, const core::string& out, bool bigEndian,
                         uint32_t version, core::string& error)
{
    SerializedFileWriterOptions options;
    options.bigEndian = bigEndian;
    options.version = version;
    SerializedFileWriter writer(options);
    // Resource files go into the folder of the output file. The set gets the same byte order as
    // the writer, so embedded texels match the file around them, and it lives until after
    // WriteToFile, which keeps the textures alive.
    TextureSourceSet set(DeleteLastPathNameComponent(out), bigEndian);
    // The set travels through the userData pointer, so the lambda captures nothing.
    auto make = [](const core::string& text, const core::string& fileName, core::string& error, void* userData) -> Object* {
        return static_cast<TextureSourceSet*>(userData)->Make(text, fileName, error);
    };
    if (!AddSourceObjects(sources, writer, make, &set, error))
        return false;
    // Resources come before the serialized file, so a failure here leaves no new serialized file
    // that refers to missing pixels.
    if (!set.WriteResources(error))
        return false;
    if (!writer.WriteToFile(out))
    {
        error = Format("cannot write %s", out.c_str());
        return false;
    }
    return true;
}

// Fuzz target of the JSON element tree's readers: the first byte picks the reader (bit 0: the
// tolerant text parser over the rest as UTF-8, or the tagged binary reader over the rest), and a
// tree that comes back is written compact, indented and in its binary form, which must read back to
// the same compact text (but for unpaired surrogates, which UTF-8 cannot hold). A refused input
// raises JsonElementException, which is the readers' answer; any other exception, or a tree whose
// binary form reads back different, aborts. The seeds are
// texts of every shape the parser knows and their binary forms written by the element library.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Scene/Json/JsonBinary.h"
#include "Game/Scene/Json/JsonElement.h"
#include "Kits/Corvic/Runtime.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void RegisterJsonAssembly(cv::Image* image) { Game::RegisterJsonElementClasses(image); }

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static constexpr cv::ModuleEntry kModules[] = {{"Game.dll", "Game", &RegisterJsonAssembly}};
    cv::SetRegistrationReporter([](const char*) {});
    cv::SetModules(kModules, 1);
    cv::Initialize("json element fuzz");
    cv::OpenAssembly("Game.dll");
    cv::SetRegistrationReporter(nullptr);
}

// Whether the text holds a UTF-16 surrogate: an unpaired one (a \u escape's) becomes U+FFFD in the
// binary form's UTF-8, as the runtime's encoder writes it.
bool HasSurrogate(const cv::Str& text)
{
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text.Chars()[i] >= 0xD800 && text.Chars()[i] <= 0xDFFF)
            return true;
    return false;
}

void Run(const uint8_t* data, size_t size)
{
    Start();
    if (size < 1)
        return;
    const bool text = (data[0] & 1) != 0;
    Game::JsonElement* tree = nullptr;
    try
    {
        if (text)
            tree = Game::JsonElement::Parse(cv::NewStringUTF8(reinterpret_cast<const char*>(data + 1), size - 1));
        else
        {
            Game::JsonMemoryStream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
            tree = Game::JsonElement::ReadFromStream(stream);
        }
    }
    catch (System::Exception* fault)
    {
        if (fault->GetClass() != Game::JsonElementException::StaticClass())
            std::abort();
        return;
    }
    if (tree == nullptr)
        return;
    // What came in is within the depth bound, so every writer takes it.
    const cv::Str compact = tree->ToText();
    tree->ToText(CV_LIT(u"  "));
    Game::JsonMemoryStream bytes;
    tree->WriteToStream(bytes);
    bytes.Rewind();
    // Neither reader makes placeholders, so the binary form holds the whole tree.
    Game::JsonElement* back = Game::JsonElement::ReadFromStream(bytes);
    if (!(back->ToText() == compact) && !HasSurrogate(compact))
        std::abort();
}

std::string Seed(bool text, const std::string& body) { return std::string(1, text ? '\1' : '\0') + body; }

std::vector<std::string> Seeds()
{
    Start();
    const char* const texts[] = {
        R"({"a":1,"b":[true,"x y"],"c":{"d":null,"e":-2.5e3}})",
        R"([1,2,[3,[4,{"k":"v"}]],"s\"q\\b\n\u00e9"])",
        R"({"k":"","l":" spaced ", " m ":[ ]})",
        "[[[[[[[[1]]]]]]]]",
        "}",
        R"({"a":"unterminated})",
        R"(["\u12zz"])",
        "no brackets, a: b",
        R"({"name":"Mira","level":12,"ratio":0.25,"tags":["a","b c"]} {"second":2})",
    };
    std::vector<std::string> seeds;
    for (const char* text : texts)
    {
        seeds.push_back(Seed(true, text));
        try
        {
            if (Game::JsonElement* tree = Game::JsonElement::Parse(cv::Str(text)))
            {
                Game::JsonMemoryStream stream;
                tree->WriteToStream(stream);
                seeds.push_back(Seed(false, stream.Bytes()));
            }
        }
        catch (System::Exception*)
        {}
    }
    seeds.push_back(Seed(false, std::string("\x01\x00\x00\x00\x80", 5)));
    seeds.push_back(Seed(false,
                         "\x03\x85\x80\x80\x80\x00"
                         "abcde"));
    seeds.push_back(Seed(false, std::string("\x02\x01\x00\x00\x00\x00\x06\x01", 8)));
    return seeds;
}

const FuzzTarget kTarget{"json element", &Run, &Seeds, 20000};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)

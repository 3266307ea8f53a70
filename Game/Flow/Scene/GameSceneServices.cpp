// The scene manager's small services: placeholder texts, random names, URL texts, the store page
// the active scene's index and the quad builder.
#include "Game/Flow/Scene/GameSceneManager.h"

#include <string>
#include <string_view>

#include "Game/Common/RandomUtil.h"
#include "Game/Flow/FlowNames.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/SceneManagementClasses.h"
#include "ScriptingAPI/NetworkingClasses.h"

namespace Game
{
namespace
{
// The array's length comes from the class constant, and MakeRandomName draws its index from that
// same constant. Raising the constant without adding entries leaves null pointers at the end, and
// building a std::string from one is undefined behaviour.
constexpr const char* kLongPieces[GameSceneManager::kLongNamePieces] = {
    "bar", "cor", "dan", "fel", "gar", "hal", "jor", "kel", "lun", "mar", "nor", "pel",
    "quin", "ros", "sal", "tor", "ul", "var", "wen", "xan", "yor", "zel", "bren"};
constexpr const char* kShortPieces[GameSceneManager::kShortNamePieces] = {"a", "e", "i", "o", "u"};

// Borrows the characters without copying them, so the text must outlive the view. It dereferences
// the text, so callers rule out null first.
std::u16string_view View(cv::Str text) { return {text.Get()->Chars(), static_cast<size_t>(text.Length())}; }

// Works on its own copy and changes ASCII letters only: 'b' (98) becomes 98 - 97 + 65 = 66, 'B'.
// The whole piece is raised, so "bar" gives "BAR".
std::string Upper(std::string piece)
{
    for (size_t i = 0; i < piece.size(); ++i)
        if (piece[i] >= 'a' && piece[i] <= 'z')
            piece[i] = static_cast<char>(piece[i] - 'a' + 'A');
    return piece;
}
}  // namespace

cv::Str GameSceneManager::FormatIfPlaceholders(cv::Str text, System::Object* first, System::Object* second)
{
    if (text.IsNull())
        cv::Throw(cv::NewException(System::NullReferenceException::StaticClass(),
                                   "Object reference not set to an instance of an object."));
    const std::u16string_view view = View(text);
    // The second placeholder is looked for first: a text holding both would otherwise match the
    // first one and be formatted with a single argument.
    if (view.find(kSecondPlaceholder) != std::u16string_view::npos)
        return cv::Format(text.Get(), cv::ToText(first), cv::ToText(second));
    if (view.find(kFirstPlaceholder) != std::u16string_view::npos)
        return cv::Format(text.Get(), cv::ToText(first));
    // With neither placeholder the text skips Format altogether, and the two objects are never
    // converted to text.
    return text;
}

// Alternates long and short pieces, with a random choice of which kind starts; only the opening
// piece is in capitals. With count 3 and a long start, "bar", "e", "lun" give "BARelun". The count
// is of pieces, not characters.
cv::Str GameSceneManager::MakeRandomName(int32_t count)
{
    if (count < 1)
        return cv::EmptyString();
    std::string name;
    bool takeLong = RandomUtil::Range(0, 2) == 1;
    for (int32_t i = 0; i < count; ++i)
    {
        // Both draws rely on Range leaving out its upper bound; an index equal to the piece count
        // would read past the table.
        std::string piece = takeLong ? kLongPieces[RandomUtil::Range(0, kLongNamePieces)]
                                     : kShortPieces[RandomUtil::Range(0, kShortNamePieces)];
        takeLong = !takeLong;
        name += i == 0 ? Upper(piece) : piece;
    }
    return cv::Str(name.c_str());
}

// Keeps the lowest eight bits and writes them in decimal, so the result is "0" to "255": 300 gives
// "44" and -1 gives "255".
cv::Str GameSceneManager::LowByteText(int32_t value)
{
    return cv::Str(std::to_string(static_cast<uint32_t>(value) & 0xFFu).c_str());
}

cv::Str GameSceneManager::GetEmptyText() { return cv::EmptyString(); }

cv::Str GameSceneManager::EscapeUrlText(cv::Str text)
{
    const cv::Str escaped = VexraEngine::WWW::EscapeURL(text);
    if (escaped.IsNull())
        return escaped;
    std::u16string out;
    // Spaces that the escaping wrote as '+' become "%20", so "a b" goes through "a+b" to "a%20b".
    // This must follow the escaping, since a "%20" put in earlier would have its percent sign
    // escaped again.
    for (char16_t unit : View(escaped))
        out += unit == u'+' ? std::u16string(u"%20") : std::u16string(1, unit);
    return cv::NewString(out.data(), static_cast<int32_t>(out.size()));
}

void GameSceneManager::OpenStorePage()
{
    const cv::Str address(kStoreAddress);
    if (!cv::Str::IsNullOrEmpty(address))
        VexraEngine::Application::OpenURL(address);
}

// A managed exception during the lookup counts as "not this scene", so callers cannot tell a
// failure from a different index.
bool GameSceneManager::IsActiveSceneIndex(int32_t index)
{
    try
    {
        return VexraEngine::SceneManagement::SceneManager::GetActiveScene().get_buildIndex() == index;
    }
    catch (System::Exception*)
    {
        return false;
    }
}
// Builds a 2 by 2 square centred on its object's origin in the xy plane, and hands back the
// transform for the caller to place. No texture coordinates are set.
VexraEngine::Transform* GameSceneManager::CreateQuad(VexraEngine::Material* material)
{
    auto* gameObject = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(gameObject, CV_LIT(FlowNames::kQuadObject));
    auto* filter = gameObject->AddComponent<VexraEngine::MeshFilter>();
    auto* renderer = gameObject->AddComponent<VexraEngine::MeshRenderer>();
    auto* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    auto* vertices = cv::Array<Vector3f>::New(4);
    (*vertices)[0] = Vector3f(-1, 1, 0);
    (*vertices)[1] = Vector3f(1, 1, 0);
    (*vertices)[2] = Vector3f(-1, -1, 0);
    (*vertices)[3] = Vector3f(1, -1, 0);
    mesh->set_vertices(vertices);
    renderer->set_receiveShadows(false);
    renderer->set_shadowCastingMode(0);
    // The material is shared rather than copied, so later changes to it show on this quad too.
    renderer->set_sharedMaterial(material);
    // Clockwise seen from -z: top-left, top-right, bottom-left; bottom-left, top-right, bottom-right.
    static constexpr int32_t kTriangles[] = {0, 1, 2, 2, 1, 3};
    auto* triangles = cv::Array<int32_t>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        (*triangles)[i] = kTriangles[i];
    // The indices refer to the vertices, so those are set first; the normals are worked out from
    // both and must come last.
    mesh->set_triangles(triangles);
    mesh->RecalculateNormals();
    filter->set_mesh(mesh);
    return gameObject->get_transform();
}

namespace
{
// One event text for each of the twenty numbers (number n: entry n - 1).
constexpr const char* kNumberedEvents[GameSceneManager::kNumberedEventCount] = {
    "area_clear_01", "area_clear_02", "area_clear_03", "area_clear_04", "area_clear_05",
    "area_clear_06", "area_clear_07", "area_clear_08", "area_clear_09", "area_clear_10",
    "area_clear_11", "area_clear_12", "area_clear_13", "area_clear_14", "area_clear_15",
    "area_clear_16", "area_clear_17", "area_clear_18", "area_clear_19", "area_clear_20"};
}  // namespace

bool GameSceneManager::ReportNumberedEvent(int32_t number)
{
    // Guards the table index below: 1 reads entry 0, "area_clear_01", and 20 reads entry 19.
    if (number < 1 || number > kNumberedEventCount)
        return false;
    const FlowScreenLink& link = FlowScreenLink::Get();
    // False also when no reporter is installed; otherwise the answer is the reporter's own.
    return link.reportSavedEvent != nullptr && link.reportSavedEvent(cv::Str(kNumberedEvents[number - 1]));
}
}  // namespace Game

/*
 * Prepares a figure once at start: it randomises the animator's attack value, then adds a second
 * body drawn with the overlay material. Each missing piece ends the setup at that point with a
 * warning, so the order of the steps decides what a partly equipped figure still gets.
 */
#include "Game/Scene/Support/FigureOverlayBehaviour.h"

#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/HashedNames.h"

namespace Game
{
namespace
{
void WarnOverlay(VexraEngine::MonoBehaviour* owner, const char* what)
{
    VexraEngine::Debug::LogWarning(
        cv::Concat({cv::Str("FigureOverlayBehaviour: "), owner->get_gameObject()->get_name(), cv::Str(what)}), owner);
}
}  // namespace

void FigureOverlayBehaviour::Setup()
{
    auto* material = VexraEngine::Resources::Load<VexraEngine::Material>(CV_LIT(UiPanelRegistry::kOverlayMaterial));
    // Done before the material and body checks, so a figure that gets no overlay still has its
    // random value.
    if (auto* animator = GetComponent<VexraEngine::Animator>(); IsLiveObject(animator))
        animator->SetFloat(HashedNames::Get(HashedNames::kAttack), VexraEngine::Random::get_value());
    if (!IsLiveObject(material))
    {
        WarnOverlay(this, " finds no overlay material; no overlay copy");
        return;
    }
    VexraEngine::Transform* body = get_transform()->Find(cv::Str(SceneNames::kModelPartName));
    if (!IsLiveObject(body))
    {
        WarnOverlay(this, " has no body child; no overlay copy");
        return;
    }
    // Stored before the renderer check, so `overlayCopy` is set even when the copy keeps its own
    // materials.
    overlayCopy = VexraEngine::Object::Instantiate(body, get_transform());
    // Looks only at the copy's own object; renderers on its children keep their materials.
    auto* renderer = overlayCopy->GetComponent<VexraEngine::Renderer>();
    if (!IsLiveObject(renderer))
    {
        WarnOverlay(this, "'s body has no renderer; the copy keeps its own materials");
        return;
    }
    // The renderer's own instance: the loaded material is shared by every figure.
    renderer->set_material(material);
    VexraEngine::Material* own = renderer->get_material();
    own->SetFloat(HashedNames::Get(HashedNames::kBlend), overlayFloatById);
    own->SetFloat(cv::Str(kFloatPropertyA), overlayFloatA);
    own->SetFloat(cv::Str(kFloatPropertyB), overlayFloatB);
    own->SetColor(cv::Str(kTintProperty), overlayTint);
}
}  // namespace Game

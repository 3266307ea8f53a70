#include "Kits/NGUI/UIDrawCall.h"

#include "Kits/NGUI/UIRect.h"

namespace NGUI
{
namespace
{
cv::Str DrawObjectName() { return CV_LIT(u"_UIDrawCall"); }
}  // namespace

UIDrawCall::UIDrawCall()
    : widgets(cv::New<cv::List<UIWidget*>>()),
      verts(cv::New<cv::List<Vector3f>>()),
      uvs(cv::New<cv::List<Vector2f>>()),
      cols(cv::New<cv::List<ColorRGBA32>>()),
      indices(cv::New<cv::List<int32_t>>())
{
}

void UIDrawCall::Begin(VexraEngine::Material* runMaterial, VexraEngine::Texture* runTexture, int32_t depth)
{
    material = runMaterial;
    mainTexture = runTexture;
    depthStart = depth;
    depthEnd = depth;
    widgetCount = 0;
    ++fillCount;
    widgets->Clear();
    verts->Clear();
    uvs->Clear();
    cols->Clear();
    indices->Clear();
}

void UIDrawCall::AddQuad(const Vector3f corners[4], const Vector2f texCoords[4], ColorRGBA32 color)
{
    const int32_t first = verts->get_Count();
    for (int32_t i = 0; i < 4; ++i)
    {
        verts->Add(corners[i]);
        uvs->Add(texCoords[i]);
        cols->Add(color);
    }
    // Corners run bottom-left, top-left, top-right, bottom-right: two triangles, clockwise.
    for (int32_t corner : {0, 1, 2, 2, 3, 0})
        indices->Add(first + corner);
}

void UIDrawCall::Apply(VexraEngine::GameObject* parent)
{
    if (!IsAlive(parent))
        return;
    if (!IsAlive(mObject))
    {
        mObject = cv::New<VexraEngine::GameObject>();
        mObject->Construct(DrawObjectName());
        mObject->get_transform()->SetParent(parent->get_transform(), false);
        mObject->set_layer(parent->get_layer());
        mRenderer = mObject->AddComponent<VexraEngine::CanvasRenderer>();
    }
    if (!IsAlive(mRenderer))
        return;
    // Shown again, its renderer rejoins its canvas's list with every change marked.
    if (!mObject->get_activeSelf())
        mObject->SetActive(true);
    if (!IsAlive(mMesh))
    {
        mMesh = cv::New<VexraEngine::Mesh>();
        mMesh->Construct();
        mMesh->set_subMeshCount(1);
    }
    // The mesh is refilled in place: its bounds are worked out once, with the triangles. A shorter
    // vertex set than the last one is refused while the old triangles still reach past it, so the
    // mesh is cleared first (keeping its layout).
    if (verts->get_Count() < mMesh->get_vertexCount())
        mMesh->Clear(true);
    mMesh->SetVertices(verts);
    mMesh->SetUVs(0, uvs);
    mMesh->SetColors(cols);
    mMesh->SetTriangles(indices, 0, true);
    mRenderer->SetMesh(mMesh);
    VexraEngine::Texture* texture = mainTexture;
    if (texture == nullptr && IsAlive(material))
        texture = material->get_mainTexture();
    mRenderer->SetMaterial(material, texture);
    ApplyClip();
    ++applyCount;
}

bool UIDrawCall::IsSwitchedOff() const { return IsAlive(mObject) && !mObject->get_activeSelf(); }

bool UIDrawCall::IsDrawCallObject(VexraEngine::Transform* child)
{
    return IsAlive(child) && child->get_gameObject()->get_name() == DrawObjectName() &&
           child->GetComponent<VexraEngine::CanvasRenderer>() != nullptr;
}

void UIDrawCall::ApplyClip()
{
    if (!IsAlive(mRenderer))
        return;
    if (clipped)
        mRenderer->EnableRectClipping(clipRect);
    else
        mRenderer->DisableRectClipping();
}

void UIDrawCall::Release()
{
    if (IsAlive(mObject))
        VexraEngine::Object::Destroy(mObject);
    if (IsAlive(mMesh))
        VexraEngine::Object::Destroy(mMesh);
    mObject = nullptr;
    mRenderer = nullptr;
    mMesh = nullptr;
}
}  // namespace NGUI

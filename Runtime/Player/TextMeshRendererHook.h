#pragma once
// The mesh renderer as a text mesh reaches it (TextRenderingPrivate::TextMeshRendererHook): the
// game object's mesh renderer takes the text's mesh as its shared mesh and, when a material is
// given, puts it into a first material slot that holds none (no reference, or one to a material
// that is gone); a material already there is kept. False when the game object has no mesh
// renderer. The player sets it while the text module runs (PlayerModules.cpp). Main thread only.
class GameObject;
class Material;
class Mesh;

bool HandTextMeshToMeshRenderer(GameObject& gameObject, Mesh& mesh, Material* emptySlotMaterial);

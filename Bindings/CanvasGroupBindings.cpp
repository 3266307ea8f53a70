// The native side of VexraEngine.CanvasGroup: every entry unwraps `this`
// (System.NullReferenceException with an empty message for a null or destroyed group); the alpha
// setter goes through the group's own setter, which clamps and tells the subtree.
#include "Bindings/BindingsCalls.h"
#include "Runtime/UI/CanvasGroup.h"

namespace
{
UI::CanvasGroup& ThisCanvasGroup(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<UI::CanvasGroup>(self);
}
}  // namespace

float CanvasGroup_get_alpha(ScriptingObject* self) { return ThisCanvasGroup(&self).GetAlpha(); }
void CanvasGroup_set_alpha(ScriptingObject* self, float value) { ThisCanvasGroup(&self).SetAlpha(value); }
int32_t CanvasGroup_get_interactable(ScriptingObject* self) { return ThisCanvasGroup(&self).GetInteractable() ? 1 : 0; }
int32_t CanvasGroup_get_blocksRaycasts(ScriptingObject* self) { return ThisCanvasGroup(&self).GetBlocksRaycasts() ? 1 : 0; }
int32_t CanvasGroup_get_ignoreParentGroups(ScriptingObject* self)
{
    return ThisCanvasGroup(&self).GetIgnoreParentGroups() ? 1 : 0;
}

#pragma once
// The process-wide text of the system copy buffer behind the scripting interface's copy-buffer
// property. The text stays inside the process: it never reaches a system clipboard.
#include "Runtime/Core/Containers/String.h"

namespace GUIUtility
{
// A copy of the current text (empty at start).
core::string GetSystemCopyBuffer();
// Replaces the text.
void SetSystemCopyBuffer(const core::string& text);
}  // namespace GUIUtility

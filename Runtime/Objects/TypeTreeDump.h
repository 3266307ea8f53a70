#pragma once
// A text dump of the numbered class tree, one line per runtime type index:
// "<index> <indent><name> (<classID>) descendants <count>", two spaces of indent per base level.
#include "Runtime/Core/Containers/String.h"

core::string DumpTypeTree();

#pragma once
// The procedural materials' cache files kept in the asset-bundle cache: the host the generation
// system takes (Runtime/Procedural/SubstanceSystem.h, SetSubstanceCacheHost) over the current cache
// of the caching manager. The material folders go in the cache's folder beside the bundles', with
// the cache's folder info files; room for a file is made by evicting the least recently used
// folders; a folder is in use while the generator reads or writes it and is indexed with its size
// (used now) when released, or forgotten when it was deleted.
#include "Runtime/Procedural/SubstanceSystem.h"

const SubstanceCacheHost& GetCachingManagerSubstanceHost();

#pragma once
// The sort every list of the render loop shares (forward pass lists, depth and replacement lists,
// the deferred lists): an unstable introspective sort, at most n log n comparisons. Each list
// brings its own strict weak order; those of the render loop end in a unique index wherever the
// order must be total, so any correct sort gives the same list.
#include <algorithm>

template <class T, class Less>
inline void SortRenderLoopList(T* first, T* last, Less less)
{
    std::sort(first, last, less);
}

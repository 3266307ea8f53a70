#pragma once
// A written serialized file copied object by object into a new one, with edits: the objects of a
// class stored under another class id (their bytes and type trees kept), an object copied under
// another path id (replacing what that id held) or left out. The player's tests make their damaged
// files with it ("rewrite" of vexra-serialized-file):
//
//     RewriteEdits edits;
//     edits.classes.push_back({5, 78});    // what was stored as class 5 is stored as class 78
//     edits.copies.push_back({6, 9});      // path id 9 holds a copy of path id 6
//     edits.drops.push_back(4);            // path id 4 is left out
//     RewriteSerializedFile(in, out, edits, error);
//
// The copy keeps the file's format version, byte order, engine version, externals and script
// types; it needs the file's type trees (a file without them is refused).
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

struct RewriteEdits
{
    // Stored class id, the id it is replaced by; every pair applies to the ids as read.
    std::vector<std::pair<int32_t, int32_t>> classes;
    std::vector<std::pair<int64_t, int64_t>> copies;   // path id, path id of the copy
    std::vector<int64_t> drops;
};

// False with the reason in error when the input cannot be read, has no type trees or no object an
// edit names, or the output cannot be written.
bool RewriteSerializedFile(const core::string& in, const core::string& out, const RewriteEdits& edits,
                           core::string& error);

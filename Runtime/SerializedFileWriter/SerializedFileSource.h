#pragma once
// The text source of a serialized file, from which the writer tool and the sample bundle build
// fixtures. One statement per line; '#' starts a comment:
//
//     version 17                 # format version (5 to 17)
//     endian big                 # or little
//     typetrees no               # or yes
//     external library/other.assets
//     script 0 42                # a script type: file index and local id
//     object 1 49 TextAsset      # path id, class id, class name [script <index>]
//       string m_Name hello world  # the rest of the line
//       int m_Value -5           # bool uint8 sint16 uint16 int uint sint64 uint64 float double
//       pptr m_Target 1 7        # PPtr<Object>: file id and path id
//       ints m_List 1 2 3
//       align                    # align the stream after the last field
//     end
//     objectfile 17 48 Internal-ErrorShader.bin  # stored bytes another tool wrote (native order),
//                                                # laid out by the class's own type tree; a relative
//                                                # file is found in the base folder
//     engine 2 AnimationClip     # an engine object of a class above this tool, made by the
//       name walk                # maker its area provides from the block's lines (the
//     end                        # statements are that maker's)
//     engine 3 AnimationClip clips/run.clip  # the same, its statements the lines of a file
//                                # (relative to the base folder; no "end")
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class SerializedFileWriter;
struct SerializedFileWriterOptions;

// Makes the engine object of an "engine" block and adds it to the writer under the path id: the
// class name, the block's lines (comments and blank lines removed, "end" excluded) with their
// numbers in the source. False with the reason in error for a class it does not make or a bad
// line. Set by the program that parses sources (the command-line writer, tests); while unset an
// "engine" block is refused. The objects it makes stay alive until the writer has written.
using SourceObjectMaker = bool (*)(const char* className, int64_t pathID,
                                   const std::vector<std::pair<int, std::string>>& lines, SerializedFileWriter& writer,
                                   core::string& error);
void SetSerializedFileSourceObjectMaker(SourceObjectMaker maker);

// Reads the file-level statements into options, then (second pass) the objects into the writer.
// False with the reason in error for a malformed source.
bool ParseSerializedFileSourceOptions(const core::string& text, SerializedFileWriterOptions& options, core::string& error);
bool ParseSerializedFileSourceObjects(const core::string& text, SerializedFileWriter& writer, core::string& error,
                                      const core::string& baseFolder = core::string());

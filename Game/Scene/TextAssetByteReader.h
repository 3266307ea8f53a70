#pragma once
// Walks the raw bytes of a text asset (or a file) line by line and turns them into key/value
// pairs or rows of comma-separated fields: the localisation files' two forms.
//
//     Game::TextAssetByteReader* reader = Game::TextAssetByteReader::FromAsset(asset);
//     auto* texts = reader->ReadDictionary();          // "key = value" lines, "//" comments
//     while (cv::List<cv::Str>* row = reader->ReadCsvRow()) ...   // the same list every row
//
// Key/value: a line splits at its first "="; key and value are trimmed of white space, "\n" in a
// value becomes a line break; a later duplicate key wins; a line with an empty key or value, or
// without "=", is skipped. CSV: fields split at commas outside quotes; a quoted field keeps its
// commas, a doubled quote stands for one and the field may run over line breaks (the lines are
// joined by a line break). ReadLine with skipping passes every byte below 32 first, so CR LF reads
// as LF. The readers stop at a line that is not UTF-8 and at a quoted field the text ends in,
// with one error through the engine's log naming the line ("TextAssetByteReader: line 3 is not
// UTF-8 text", "TextAssetByteReader: the text ends inside the quoted field of line 7"); what was
// read before stays. Reads never pass the buffer's end. A byte-order mark at the start is part of
// the first line for ReadLine; the dictionary and row readers pass it. Main thread only.
#include <cstdint>
#include <string>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class TextAssetByteReader final : public System::Object
{
public:
    cv::Array<uint8_t>* buffer = nullptr;
    int32_t offset = 0;
    // The line the next unread byte is on (1 for the first), for the error lines.
    int32_t lineNumber = 1;
    // The line the last line read started on.
    int32_t lastLine = 1;
    // An error was logged: the reader gives nothing more.
    bool failed = false;

    static TextAssetByteReader* FromBytes(cv::Array<uint8_t>* bytes);
    static TextAssetByteReader* FromAsset(VexraEngine::TextAsset* asset);
    // The whole file; null when it cannot be opened (logged).
    static TextAssetByteReader* Open(cv::Str path);

    bool get_CanRead() const { return !failed && buffer != nullptr && offset < buffer->Length(); }
    static cv::Str DecodeLine(cv::Array<uint8_t>* bytes, int32_t start, int32_t count);
    cv::Str ReadLine() { return ReadLine(true); }
    cv::Str ReadLine(bool skipEmptyLines);
    cv::Dictionary<cv::Str, cv::Str>* ReadDictionary();
    // The next row's fields (the reader's one list, cleared and refilled by the next call), or null.
    cv::List<cv::Str>* ReadCsvRow();

    // The byte forms the readers work on (UTF-8, the escapes replaced), for callers that keep
    // the bytes: false at the end or at an error.
    bool ReadLineBytes(bool skipEmptyLines, std::string& line);

    CV_CLASS(TextAssetByteReader, System::Object, CV_NONSERIALIZED(buffer, offset, lineNumber, lastLine, failed),
             CV_METHODS(FromBytes, FromAsset, Open, get_CanRead, DecodeLine, ReadDictionary, ReadCsvRow));

private:
    void SkipBom();
    void Fail(const std::string& message);
};
}  // namespace Game

#pragma once
// Where the kit reports what goes wrong outside the program (a damaged preferences file, a bad
// scenario, a failed write): one handler for the process, set by the shell to route the text to
// its log; standard error while none is set. Any thread; the handler must be thread-safe.
namespace uikit
{
using DiagnosticHandler = void (*)(const char* text);
void SetDiagnosticHandler(DiagnosticHandler handler);
void ReportDiagnostic(const char* text);
}  // namespace uikit

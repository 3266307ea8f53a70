/*
 * Passes diagnostic text to one process-wide atomic handler, or to stderr.
 */
#include "Kits/UIKit/Diagnostics.h"

#include <atomic>
#include <cstdio>

namespace uikit
{
namespace
{
std::atomic<DiagnosticHandler> s_Handler{nullptr};
}

void SetDiagnosticHandler(DiagnosticHandler handler) { s_Handler.store(handler); }

void ReportDiagnostic(const char* text)
{
    // Loaded once, so the pointer tested is the pointer called.
    if (DiagnosticHandler handler = s_Handler.load())
        handler(text);
    else
        std::fprintf(stderr, "%s\n", text);
}
}  // namespace uikit

#pragma once
// Ending the process on a fatal condition (incompatible data, a failed start-up step).
//
// ExitProcessWithCode calls the installed hook when there is one, else flushes standard output
// and ends the process with the code. A hook may return (tests install one that records the code),
// so every caller returns cleanly after the call instead of relying on it not to come back.
using ProcessExitHook = void (*)(int exitCode);

void ExitProcessWithCode(int exitCode);
// Installs a hook (null restores the real exit); returns the previous one.
ProcessExitHook SetProcessExitHook(ProcessExitHook hook);

#pragma once
// Handing a URL to the system (the scripts' Application.OpenURL). On this headless platform
// nothing is opened: the URL is checked, logged and recorded for whoever watches the run (tests,
// the shell's scenario report). No command or shell is ever started for it.
//
// Refused (false, with an error in the log): an empty or unparsable URL (no scheme), and the
// "file:" and "javascript:" schemes, which would let a script's text read local files or run
// code in a page.
#include <string>
#include <vector>

bool OpenURL(const char* url);
// The URLs accepted so far, oldest first (main thread).
const std::vector<std::string>& GetOpenedURLs();
void ClearOpenedURLs();

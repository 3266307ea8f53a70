#pragma once
// The UI framework's assembly ("VexraUI.dll"): RegisterUIFrameworkClasses registers its classes,
// base classes first, from one ordered list. The player passes it as a script module after the
// engine assembly's (Classes/main.cpp); test programs register it into an assembly of theirs.
#include "Kits/Corvic/Class.h"

void RegisterUIFrameworkClasses(cv::Image* image);

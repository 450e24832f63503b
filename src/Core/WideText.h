// UTF-16 text inside the module, as the wide Win32 API takes it: the
// project's own WideText (Text.h). Portable C++.
#pragma once

#include "Text.h"

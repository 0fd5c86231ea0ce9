// <windows.h> as every Win32 file of the platform takes it: without the
// min and max macros, which would replace std::min and std::max, and without
// the seldom used parts of the API.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

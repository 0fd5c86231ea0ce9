// Pens and brushes are a solid colour and nothing more on every backend:
// their records and constructors, once. Only platform/ includes this.
#pragma once

#include "platform/platform.h"

struct PlatformPen {
    Color color;
};
struct PlatformBrush {
    Color color;
};

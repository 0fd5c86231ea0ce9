// Pens and brushes of every backend (platform/draw_objects.h).
#include "platform/draw_objects.h"

HPen CreatePen(Color color) { return new PlatformPen{color}; }
void DestroyPen(HPen pen) { delete pen; }
HBrush CreateBrush(Color color) { return new PlatformBrush{color}; }
void DestroyBrush(HBrush brush) { delete brush; }
Color BrushColor(HBrush brush) { return brush ? brush->color : 0; }

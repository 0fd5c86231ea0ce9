// The program's icon, made from the logger picture: the white around the
// logger becomes transparent and the logger is centred on a square. Shared by
// the window (at run time) and the build (the desktop's icon files).
#pragma once

#include <QImage>

QImage MakeLoggerIcon(const QImage& picture, int size);

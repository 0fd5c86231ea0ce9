// Writes the desktop's icon files of the program from the logger picture:
//   zeb-make-icons PICTURE.png OUT_DIR ID SIZE...
// gives OUT_DIR/SIZExSIZE/apps/ID.png for each size, the layout of an icon theme.
#include "platform/qt/icon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: zeb-make-icons PICTURE.png OUT_DIR ID SIZE...\n");
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        fprintf(stderr, "zeb-make-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; i++) {
        int size = atoi(argv[i]);
        QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        QString path = dir + "/" + QString::fromLocal8Bit(argv[3]) + ".png";
        if (size <= 0 || !QDir().mkpath(dir) || !MakeLoggerIcon(picture, size).save(path, "PNG")) {
            fprintf(stderr, "zeb-make-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

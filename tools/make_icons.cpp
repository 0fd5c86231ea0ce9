// Writes the desktop's icon files of the program from the logger picture:
//   zeb-make-icons PICTURE.png OUT_DIR ID SIZE...
// gives OUT_DIR/SIZExSIZE/apps/ID.png for each size, the layout of an icon theme;
//   zeb-make-icons --ico PICTURE.png OUT.ico SIZE...
// gives Windows' icon file with each size in it (resources/windows/zeb.ico).
#include "platform/qt/icon.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Appends `value` least significant byte first, the byte order of every ICO header field; any bits
// above the lowest `bytes` bytes are dropped.
void PutLittle(QByteArray* out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; i++) out->append((char)((value >> (8 * i)) & 0xFF));
}

// An icon file whose images are PNG files, as Windows reads them since Vista.
int WriteIco(const QImage& picture, const char* path, int count, char** sizes) {
    // These two vectors run in parallel: index i holds the PNG bytes and the edge length of the
    // i-th size given on the command line.
    std::vector<QByteArray> images;
    std::vector<int> sides;
    for (int i = 0; i < count; i++) {
        int size = atoi(sizes[i]);
        // A directory entry stores width and height in one byte each, with 0 standing for 256, so
        // no other size fits.
        if (size <= 0 || size > 256) {
            fprintf(stderr, "zeb-make-icons: an icon is 1 to 256 pixels, not %s\n", sizes[i]);
            return 2;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        MakeLoggerIcon(picture, size).save(&buffer, "PNG");
        images.push_back(png);
        sides.push_back(size);
    }
    QByteArray out;
    // The header is a reserved 0, the type 1 (icon) and the number of images.
    PutLittle(&out, 0, 2);
    PutLittle(&out, 1, 2);
    PutLittle(&out, (unsigned)images.size(), 2);
    // The image data starts after the 6-byte header and one 16-byte entry per image; with three
    // sizes the first PNG starts at 6 + 48 = 54.
    unsigned offset = 6 + 16 * (unsigned)images.size();
    for (size_t i = 0; i < images.size(); i++) {
        PutLittle(&out, sides[i] == 256 ? 0 : (unsigned)sides[i], 1);
        PutLittle(&out, sides[i] == 256 ? 0 : (unsigned)sides[i], 1);
        // The palette colour count and the reserved byte are 0, followed by 1 plane and 32 bits
        // per pixel.
        PutLittle(&out, 0, 1);
        PutLittle(&out, 0, 1);
        PutLittle(&out, 1, 2);
        PutLittle(&out, 32, 2);
        // Each entry holds its PNG's length and offset, so the images must be appended below in
        // the same order as their entries.
        PutLittle(&out, (unsigned)images[i].size(), 4);
        PutLittle(&out, offset, 4);
        offset += (unsigned)images[i].size();
    }
    for (const QByteArray& png : images) out.append(png);
    QFile file(QString::fromLocal8Bit(path));
    // A short write fails in the same way as a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        fprintf(stderr, "zeb-make-icons: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The --ico form needs at least one size, so it requires argc >= 5; a shorter --ico command
    // falls through to the usage message.
    if (argc >= 5 && QString(argv[1]) == "--ico") {
        QImage picture(QString::fromLocal8Bit(argv[2]));
        if (picture.isNull()) {
            fprintf(stderr, "zeb-make-icons: cannot read %s\n", argv[2]);
            return 1;
        }
        return WriteIco(picture, argv[3], argc - 4, argv + 4);
    }
    if (argc < 5) {
        fprintf(stderr, "usage: zeb-make-icons PICTURE.png OUT_DIR ID SIZE...\n"
                        "       zeb-make-icons --ico PICTURE.png OUT.ico SIZE...\n");
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        fprintf(stderr, "zeb-make-icons: cannot read %s\n", argv[1]);
        return 1;
    }
    // Sizes start at argv[4], and each size gets its own directory with its parents created, for
    // example OUT_DIR/48x48/apps/ID.png for 48.
    for (int i = 4; i < argc; i++) {
        int size = atoi(argv[i]);
        QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        QString path = dir + "/" + QString::fromLocal8Bit(argv[3]) + ".png";
        // atoi gives 0 for text that is not a number, so such a size is reported as an unwritable
        // path. Sizes written before it stay on disk.
        if (size <= 0 || !QDir().mkpath(dir) || !MakeLoggerIcon(picture, size).save(path, "PNG")) {
            fprintf(stderr, "zeb-make-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// Message boxes, the error beep and the open/save file dialogs, with the
// seams that answer them in advance for tests and scripted runs.
//
// The file dialogs are desktop dialogs, not parts of the device: they run in
// a process of their own (ZEB started again with ZEB_FILE_DIALOG set), which
// shows them at the desktop's own size, since the device's scale factor holds
// for every window of a process. The request goes to its standard input and
// the chosen file comes back on its standard output, each item ended by a
// zero byte, the one byte no file name holds: a name with a line break or
// bytes that are not UTF-8 comes back whole.
#include "platform/qt/internal.h"
#include "platform/scripted_ui.h"
#include "platform/system.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// A test standing in for the user leaves the box as asked, once it is up;
// an OK box has its one button for both.
void LeaveAsAsked(QMessageBox* box, QPushButton* yes, QPushButton* no) {
    BoxExit how;
    if (!TakeBoxExit(&how)) return;
    QTimer::singleShot(0, box, [box, yes, no, how]() {
        switch (how) {
        case BoxExitYes: yes->click(); break;
        case BoxExitNo: no->click(); break;
        case BoxExitEscape: {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &key);
            break;
        }
        case BoxExitCloseButton: box->close(); break;
        case BoxExitOtherwise: box->hide(); break;
        }
    });
}

int ShowRealBox(const QString& text, const QString& caption, uint32_t style) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if ((style & 0xF0) == BoxIconStop) icon = QMessageBox::Critical;
    if ((style & 0xF0) == BoxIconExclamation) icon = QMessageBox::Warning;
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, DeviceScreen());
    box.setWindowModality(Qt::ApplicationModal);
    if ((style & 0xF) == BoxYesNo) {
        QPushButton* yes = box.addButton("Ja", QMessageBox::YesRole);
        QPushButton* no = box.addButton("Nein", QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        LeaveAsAsked(&box, yes, no);
        box.exec();
        return AnswerOfBoxLeft(style, box.clickedButton() == yes);
    }
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    LeaveAsAsked(&box, ok, ok);
    box.exec();
    return AnswerOk;
}

QStringList FilterNames(const FileDialogSpec* spec) {
    QStringList filters;
    for (int i = 0; spec && i < spec->filterCount; i++) {
        QString name = FromWide(spec->filters[i].name);
        QString pattern = FromWide(spec->filters[i].pattern);
        filters << (name.contains('(') ? name : QString("%1 (%2)").arg(name, pattern));
    }
    return filters;
}

}  // namespace

// Qt shows a name that is not UTF-8 with U+FFFD in place of each stray byte,
// and that name is not on the disk. Each such part of a chosen path becomes
// the one entry of its folder that Qt shows so; a part with none, or with
// more than one, stays as Qt has it.
QByteArray NameOnDisk(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter)) return QFile::encodeName(path);
    QStringList parts = path.split('/');
    QByteArray built;
    for (int i = 0; i < parts.size(); i++) {
        QByteArray part = QFile::encodeName(parts[i]);
        if (parts[i].contains(QChar::ReplacementCharacter)) {
            QByteArray folder = i == 0 ? QByteArray(".") : built.isEmpty() ? QByteArray("/") : built;
            QByteArray found;
            int matches = 0;
            if (DIR* d = opendir(folder.constData())) {
                while (dirent* e = readdir(d)) {
                    if (QFile::decodeName(e->d_name) == parts[i]) {
                        found = e->d_name;
                        matches++;
                    }
                }
                closedir(d);
            }
            if (matches == 1) part = found;
        }
        built += (i ? "/" : "") + part;
    }
    return built;
}

namespace {

bool ExistsOnDisk(const QByteArray& name) {
    struct stat st;
    return lstat(name.constData(), &st) == 0;
}

QString ExtensionOf(const FileDialogSpec* spec, int filterIndex) {
    return QString::fromStdWString(FileTypeExtension(spec, filterIndex));
}

// An open name typed without an extension names the file with the chosen
// type's extension when only that one is there ("flug" for "flug.lov").
QString WithExtensionWhenMissing(const QString& path, const QString& ext) {
    if (ext.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains('.') || QFileInfo::exists(path)) {
        return path;
    }
    return QFileInfo::exists(path + "." + ext) ? path + "." + ext : path;
}

// The file list speaks the system's language; its dates and sizes are given
// in German like the rest of ZEB, whatever the system's language.
class GermanFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        QFileSystemModel* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != SizeColumn && index.column() != DateColumn)) {
            return QIdentityProxyModel::data(index, role);
        }
        QModelIndex source = mapToSource(index);
        if (index.column() == DateColumn) return GermanDate(files->lastModified(source));
        if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
        return QLocale(QLocale::German, QLocale::Germany).formattedDataSize(files->size(source));
    }
    enum { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };
    static QString GermanDate(const QDateTime& time) {
        return QLocale(QLocale::German, QLocale::Germany).toString(time, QStringLiteral("d. MMM yyyy HH:mm"));
    }
};

// The widest text of each column, so that none is cut: name, size, type,
// date. A type is the system's name of the file's kind, in its language
// ("Einfaches Textdokument"); the columns grow to what the folder holds.
QList<int> ColumnWidths(const QFontMetrics& metrics) {
    int type = 22 * metrics.averageCharWidth();
    for (const char* text : {"Folder", "Drive", "Unknown"}) {
        type = qMax(type, metrics.horizontalAdvance(QCoreApplication::translate("QAbstractFileIconProvider", text)));
    }
    QString file = QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg("lov");
    type = qMax(type, metrics.horizontalAdvance(file));
    int date = 0;
    for (int month = 1; month <= 12; month++) {
        date = qMax(date, metrics.horizontalAdvance(GermanFileList::GermanDate(QDateTime(QDate(2026, month, 28), QTime(23, 59)))));
    }
    int size = metrics.horizontalAdvance(QLocale(QLocale::German, QLocale::Germany).formattedDataSize(1023LL * 1024 * 1024 + 900 * 1024 * 1024 / 1000));
    const int padding = 2 * metrics.averageCharWidth() + 8;
    return {metrics.averageCharWidth() * 30 + padding, size + padding, type + padding, date + padding};
}

// The dialog itself, the same in the dialog's process and, should that not
// start, in ZEB's own.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& title, bool save, const QStringList& filters,
               const QStringList& extensions, int filterIndex, const QString& folder)
        : QFileDialog(parent, title), extensions(extensions) {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        setNameFilters(filters);
        if (filterIndex >= 0 && filterIndex < filters.size()) selectNameFilter(filters[filterIndex]);
        setDirectory(folder);
        setProxyModel(new GermanFileList(this));
        // The overwrite question must ask about the name with its extension.
        if (save) {
            FollowFilter(selectedNameFilter());
            connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) { FollowFilter(f); });
        }
        WidenColumns();
    }
    int FilterIndex() const { return nameFilters().indexOf(selectedNameFilter()); }

    // The chosen file as the bytes of its name; empty until accepted.
    QByteArray ChosenOnDisk() const { return chosen; }

protected:
    void accept() override {
        QStringList files = selectedFiles();
        // A name that is not UTF-8 is not there for Qt's own checks: the
        // file on the disk is taken, after the overwrite question when saving.
        QByteArray onDisk = files.size() == 1 ? NameOnDisk(files.first()) : QByteArray();
        if (!onDisk.isEmpty() && onDisk != QFile::encodeName(files.first()) && ExistsOnDisk(onDisk)) {
            if (acceptMode() == QFileDialog::AcceptSave &&
                QMessageBox::warning(this, windowTitle(),
                                     QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                         .arg(QFileInfo(files.first()).fileName()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
                return;
            }
            chosen = onDisk;
            QDialog::accept();
            return;
        }
        if (fileMode() == QFileDialog::ExistingFile && files.size() == 1) {
            QString mended = WithExtensionWhenMissing(files.first(), ExtensionAt(FilterIndex()));
            // The name field has the focus, so selecting the file would not
            // change its text, and the field is what the check reads.
            QLineEdit* name = findChild<QLineEdit*>("fileNameEdit");
            if (mended != files.first() && name) name->setText(mended);
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) chosen = NameOnDisk(selectedFiles().first());
    }

private:
    // Each column as wide as its widest text; the dialog wide enough for all.
    void WidenColumns() {
        QTreeView* list = findChild<QTreeView*>("treeView");
        if (!list) return;
        QList<int> widths = ColumnWidths(list->fontMetrics());
        // As the folder's entries come in: no column narrower than its texts.
        auto fit = [list]() {
            for (int column = GermanFileList::SizeColumn; column <= GermanFileList::DateColumn; column++) {
                int needed = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column);
                if (needed > list->header()->sectionSize(column)) list->header()->resizeSection(column, needed);
            }
        };
        connect(list->model(), &QAbstractItemModel::rowsInserted, list, fit);
        connect(list->model(), &QAbstractItemModel::dataChanged, list, fit);
        int all = 0;
        for (int column = 0; column < widths.size(); column++) {
            list->header()->resizeSection(column, widths[column]);
            all += widths[column];
        }
        all += 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
        QSize hint = QFileDialog::sizeHint();
        roomy = QSize(hint.width() - list->sizeHint().width() + all, qMax(hint.height(), 460));
        roomy = roomy.expandedTo(hint);
    }

public:
    QSize sizeHint() const override { return roomy.isValid() ? roomy : QFileDialog::sizeHint(); }
    // Keeps the dialog on the screen's free area, also once the window
    // manager has put its frame around it; `ownSize`: no size was asked for,
    // so it may grow until its columns fit.
    void KeepWithin(const QRect& area, bool ownSize) {
        screenArea = area;
        growToColumns = ownSize;
        FitFileDialog(this, screenArea);
    }
    QSize placedSize;  // the size it was shown at: any other is the user's

protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (screenArea.isEmpty()) return;
        for (int ms : {0, 100, 400}) {
            QTimer::singleShot(ms, this, [this]() {
                QTreeView* list = findChild<QTreeView*>("treeView");
                int missing = list ? list->header()->length() - list->viewport()->width() : 0;
                if (growToColumns && missing > 0) resize(width() + missing, height());
                FitFileDialog(this, screenArea);
                placedSize = size();
            });
        }
    }

private:
    QSize roomy;
    QRect screenArea;
    bool growToColumns = false;
    void FollowFilter(const QString& filter) {
        int i = nameFilters().indexOf(filter);
        setDefaultSuffix(ExtensionAt(i));
    }
    QString ExtensionAt(int i) const { return i >= 0 && i < extensions.size() ? extensions[i] : QString(); }
    QStringList extensions;
    QByteArray chosen;
};

}  // namespace

QByteArray JoinDialogItems(const QList<QByteArray>& items) {
    QByteArray joined;
    for (const QByteArray& item : items) joined += item + '\0';
    return joined;
}

QList<QByteArray> SplitDialogItems(const QByteArray& bytes) {
    QList<QByteArray> items = bytes.split('\0');
    items.removeLast();  // after the last zero byte: an unended item or nothing
    return items;
}

namespace {

// The request, one item each: open|save, title, folder (the bytes of its
// name), chosen filter, the window to centre over (id, x, y, width, height
// in screen pixels), the dialog's size (width height; 0 0: its own), the
// number of filters, then per filter its name and its extension.
QByteArray DialogRequest(const FileDialogSpec* spec, bool save, const QByteArray& folder) {
    QWidget* window = DeviceScreen()->window();
    qreal ratio = window->devicePixelRatioF();
    QRect g = window->frameGeometry();
    QList<QByteArray> items = {save ? "save" : "open", (spec ? FromWide(spec->title) : QString()).toUtf8(), folder, "0",
                               QString("%1 %2 %3 %4 %5").arg((qulonglong)window->winId()).arg(qRound(g.x() * ratio))
                                   .arg(qRound(g.y() * ratio)).arg(qRound(g.width() * ratio)).arg(qRound(g.height() * ratio))
                                   .toUtf8(),
                               QString("%1 %2").arg(spec ? spec->width : 0).arg(spec ? spec->height : 0).toUtf8()};
    QStringList filters = FilterNames(spec);
    items << QByteArray::number(filters.size());
    for (int i = 0; i < filters.size(); i++) items << filters[i].toUtf8() << ExtensionOf(spec, i).toUtf8();
    return JoinDialogItems(items);
}

// ZEB's own process runs the device scaled; the dialog's process gets the
// scale settings the user started ZEB with.
QProcessEnvironment DialogEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEB_FILE_DIALOG", "1");
    for (const auto& [name, value] : platform.userScaleEnvironment) {
        if (value.has_value()) env.insert(QString::fromStdString(name), QString::fromStdString(*value));
        else env.remove(QString::fromStdString(name));
    }
    return env;
}

// Runs the dialog's process and waits for it, the device screen drawn but
// deaf meanwhile. False with *started false when it could not be run. A size
// the user gave the dialog goes back into the spec, also when cancelled.
bool AskInProcessOfItsOwn(FileDialogSpec* spec, bool save, const QByteArray& folder, std::wstring* path,
                          int* filterIndex, bool* started) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setProcessEnvironment(DialogEnvironment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start();
    *started = process.waitForStarted(5000);
    if (!*started) return false;
    process.write(DialogRequest(spec, save, folder));
    process.closeWriteChannel();
    platform.externalDialog = true;
    if (process.state() != QProcess::NotRunning) loop.exec();
    platform.externalDialog = false;
    if (process.exitStatus() != QProcess::NormalExit) return false;
    QList<QByteArray> answer = SplitDialogItems(process.readAllStandardOutput());
    QList<QByteArray> size = answer.value(0).split(' ');
    if (spec && size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0) {
        spec->width = size[0].toInt();
        spec->height = size[1].toInt();
    }
    if (process.exitCode() != 0 || answer.size() < 3 || answer[1].isEmpty()) return false;
    *path = WideOf(answer[1].toStdString());
    *filterIndex = answer[2].toInt();
    return true;
}

bool AskInThisProcess(const FileDialogSpec* spec, bool save, const QString& folder, std::wstring* path, int* filterIndex) {
    QStringList extensions;
    for (int i = 0; spec && i < spec->filterCount; i++) extensions << ExtensionOf(spec, i);
    FileDialog dialog(DeviceScreen(), spec ? FromWide(spec->title) : QString(), save, FilterNames(spec), extensions, 0,
                      folder);
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenOnDisk().isEmpty()) return false;
    *path = WideOf(dialog.ChosenOnDisk().toStdString());
    *filterIndex = dialog.FilterIndex();
    return true;
}

// The dialog's process: at the size asked (else its own), centred over ZEB's
// window, kept on the screen and above ZEB's window.
void PlaceOver(FileDialog* dialog, qulonglong windowId, const QRect& nativeRect, const QSize& asked) {
    dialog->resize(asked.isEmpty() ? dialog->sizeHint() : asked);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QPoint centre = area.center();
    if (!nativeRect.isEmpty()) {
        qreal ratio = screen->devicePixelRatio();
        centre = QPoint(qRound(nativeRect.center().x() / ratio), qRound(nativeRect.center().y() / ratio));
        if (QScreen* there = QGuiApplication::screenAt(centre)) area = there->availableGeometry();
    }
    QRect place(QPoint(0, 0), dialog->size());
    place.moveCenter(centre);
    dialog->move(place.topLeft());
    dialog->KeepWithin(area, asked.isEmpty());
    dialog->placedSize = dialog->size();
    if (windowId && QGuiApplication::platformName() == "xcb") {
        dialog->winId();
        if (QWindow* owner = QWindow::fromWinId((WId)windowId)) dialog->windowHandle()->setTransientParent(owner);
    }
}

}  // namespace

std::wstring DefaultFileDialogFolder() { return WideOf(CurrentFolder()); }

bool ShowFileDialog(FileDialogSpec* spec, bool save, const std::wstring& folder, std::wstring* path,
                    int* filterIndex) {
    // The name stays wide text from here on: a QString would mend a name
    // that is not UTF-8 into another one.
    bool started = false;
    return AskInProcessOfItsOwn(spec, save, QByteArray::fromStdString(Utf8Of(folder)), path, filterIndex, &started) ||
           (!started && AskInThisProcess(spec, save, FromWide(folder.c_str()), path, filterIndex));
}

// Never larger than the screen's free area, its frame included, and wholly
// inside it.
void FitFileDialog(QWidget* dialog, const QRect& area) {
    if (area.isEmpty()) return;
    QSize frame = dialog->frameGeometry().size() - dialog->size();
    dialog->resize(dialog->size().boundedTo(area.size() - frame));
    QRect outer = dialog->frameGeometry();
    dialog->move(qBound(area.left(), outer.left(), area.right() + 1 - outer.width()),
                 qBound(area.top(), outer.top(), area.bottom() + 1 - outer.height()));
}

QFileDialog* NewFileDialog(const QString& title, bool save, const QStringList& filters, const QStringList& extensions,
                           const QString& folder) {
    return new FileDialog(nullptr, title, save, filters, extensions, 0, folder);
}

int RunFileDialogProcess(int argc, char** argv) {
    QByteArray request;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, stdin)) > 0;) request.append(buffer, (qsizetype)n);
    QList<QByteArray> items = SplitDialogItems(request);
    if (items.size() < 7) return 2;
    QStringList head;
    for (int i = 0; i < 7; i++) head << (i == 2 ? QFile::decodeName(items[i]) : QString::fromUtf8(items[i]));
    QStringList filters, extensions;
    for (int i = 0, n = head[6].toInt(); i < n && i < 16 && 8 + 2 * i < items.size(); i++) {
        filters << QString::fromUtf8(items[7 + 2 * i]);
        extensions << QString::fromUtf8(items[8 + 2 * i]);
    }
    QStringList window = head[4].split(' ');
    QRect nativeRect = window.size() == 5 ? QRect(window[1].toInt(), window[2].toInt(), window[3].toInt(), window[4].toInt())
                                          : QRect();
    QApplication app(argc, argv);
    LoadQtTranslations();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList size = head[5].split(' ');
    QSize asked = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
    FileDialog dialog(nullptr, head[1], head[0] == "save", filters, extensions, head[3].toInt(), head[2]);
    PlaceOver(&dialog, window.value(0).toULongLong(), nativeRect, asked);
    bool chosen = dialog.exec() == QDialog::Accepted && !dialog.ChosenOnDisk().isEmpty();
    // The answer: the size the user gave the dialog (0 0: none), then the
    // file as the bytes of its name and its type.
    QSize left = dialog.size() == dialog.placedSize ? QSize(0, 0) : dialog.size();
    QList<QByteArray> answer = {QString("%1 %2").arg(left.width()).arg(left.height()).toUtf8()};
    if (chosen) answer << dialog.ChosenOnDisk() << QByteArray::number(dialog.FilterIndex());
    QByteArray bytes = JoinDialogItems(answer);
    fwrite(bytes.constData(), 1, (size_t)bytes.size(), stdout);
    return chosen ? 0 : 1;
}

int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style) {
    int answer = 0;
    if (TakeScriptedBoxAnswer(owner, caption, text, style, &answer)) return answer;
    return ShowRealBox(FromWide(text), FromWide(caption), style);
}

void ErrorBeep() {
    CountErrorBeep();
    // zeb-cli runs most commands without the toolkit, and so without a bell.
    if (platform.app) QApplication::beep();
}


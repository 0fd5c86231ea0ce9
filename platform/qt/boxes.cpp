// Message boxes, the error beep and the open/save file dialogs, with the
// seams that answer them in advance for tests and scripted runs.
//
// The file dialogs are desktop dialogs, not parts of the device: they run in
// a process of their own (ZEB started again with ZEB_FILE_DIALOG set), which
// shows them at the desktop's own size, since the device's scale factor holds
// for every window of a process. The request goes to its standard input and
// the chosen file comes back on its standard output.
#include "platform/qt/internal.h"
#include "platform/scripted_ui.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QWindow>

#include <cstdio>

namespace {

std::wstring lastFileFolder;

// The folder of the last file opened or saved, also across runs.
QString rememberedFolder;
bool folderLoaded = false;
const wchar_t* const PathsGroup = L"Paths";
const wchar_t* const FolderKey = L"LastFolder";

// A scripted run shows each box as one line, its line breaks written as \n.
void PrintBox(const QString& caption, QString text) {
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QByteArray line = QString("MessageBox: %1: %2\n").arg(caption, text).toUtf8();
    fwrite(line.constData(), 1, (size_t)line.size(), stdout);
    fflush(stdout);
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
        box.exec();
        return box.clickedButton() == no ? AnswerNo : AnswerYes;
    }
    QPushButton* ok = box.addButton("OK", QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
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

void RememberSpec(const FileDialogSpec* spec, const QString& folder) {
    RememberFileDialog(spec);
    lastFileFolder = folder.toStdWString();
}

// Where a dialog opens: the folder of the last file, while it exists;
// else the current folder, as before anything was chosen.
QString StartFolder() {
    if (!folderLoaded) {
        wchar_t text[1024];
        if (StoreReadText(PathsGroup, FolderKey, text, 1024, nullptr)) rememberedFolder = QString::fromWCharArray(text);
        folderLoaded = true;
    }
    if (!rememberedFolder.isEmpty() && QFileInfo(rememberedFolder).isDir()) return rememberedFolder;
    return QDir::currentPath();
}

// A scripted run of the program leaves the user's settings alone.
void RememberFolderOf(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    folderLoaded = true;
    if (folder == rememberedFolder) return;
    rememberedFolder = folder;
    if (!platform.run.active) StoreWriteText(PathsGroup, FolderKey, folder.toStdWString().c_str());
}

QString ExtensionOf(const FileDialogSpec* spec, int filterIndex) {
    return QString::fromStdWString(FileTypeExtension(spec, filterIndex));
}

// A name typed without an extension gets the one of the chosen file type.
QString WithExtension(const QString& path, const FileDialogSpec* spec, int filterIndex) {
    QString ext = ExtensionOf(spec, filterIndex);
    if (ext.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains('.')) return path;
    return path + "." + ext;
}

// An open name typed without an extension names the file with the chosen
// type's extension when only that one is there ("flug" for "flug.lov").
QString WithExtensionWhenMissing(const QString& path, const QString& ext) {
    if (ext.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains('.') || QFileInfo::exists(path)) {
        return path;
    }
    return QFileInfo::exists(path + "." + ext) ? path + "." + ext : path;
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
        // The overwrite question must ask about the name with its extension.
        if (save) {
            FollowFilter(selectedNameFilter());
            connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) { FollowFilter(f); });
        }
    }
    int FilterIndex() const { return nameFilters().indexOf(selectedNameFilter()); }

protected:
    void accept() override {
        QStringList files = selectedFiles();
        if (fileMode() == QFileDialog::ExistingFile && files.size() == 1) {
            QString mended = WithExtensionWhenMissing(files.first(), ExtensionAt(FilterIndex()));
            // The name field has the focus, so selecting the file would not
            // change its text, and the field is what the check reads.
            QLineEdit* name = findChild<QLineEdit*>("fileNameEdit");
            if (mended != files.first() && name) name->setText(mended);
        }
        QFileDialog::accept();
    }

private:
    void FollowFilter(const QString& filter) {
        int i = nameFilters().indexOf(filter);
        setDefaultSuffix(ExtensionAt(i));
    }
    QString ExtensionAt(int i) const { return i >= 0 && i < extensions.size() ? extensions[i] : QString(); }
    QStringList extensions;
};

// The request, one item per line: open|save, title, folder, chosen filter,
// the window to centre over (id, x, y, width, height in screen pixels), the
// number of filters, then per filter its name and its extension.
QByteArray DialogRequest(const FileDialogSpec* spec, bool save, const QString& folder) {
    QWidget* window = DeviceScreen()->window();
    qreal ratio = window->devicePixelRatioF();
    QRect g = window->frameGeometry();
    QStringList lines = {save ? "save" : "open", spec ? FromWide(spec->title) : QString(), folder, "0",
                         QString("%1 %2 %3 %4 %5").arg((qulonglong)window->winId()).arg(qRound(g.x() * ratio))
                             .arg(qRound(g.y() * ratio)).arg(qRound(g.width() * ratio)).arg(qRound(g.height() * ratio))};
    QStringList filters = FilterNames(spec);
    lines << QString::number(filters.size());
    for (int i = 0; i < filters.size(); i++) lines << filters[i] << ExtensionOf(spec, i);
    return (lines.join('\n') + '\n').toUtf8();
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
// deaf meanwhile. False with *started false when it could not be run.
bool AskInProcessOfItsOwn(const FileDialogSpec* spec, bool save, const QString& folder, QString* path,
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
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return false;
    QStringList answer = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    if (answer.size() < 2 || answer[0].isEmpty()) return false;
    *path = answer[0];
    *filterIndex = answer[1].toInt();
    return true;
}

bool AskInThisProcess(const FileDialogSpec* spec, bool save, const QString& folder, QString* path, int* filterIndex) {
    QStringList extensions;
    for (int i = 0; spec && i < spec->filterCount; i++) extensions << ExtensionOf(spec, i);
    FileDialog dialog(DeviceScreen(), spec ? FromWide(spec->title) : QString(), save, FilterNames(spec), extensions, 0,
                      folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = dialog.selectedFiles().first();
    *filterIndex = dialog.FilterIndex();
    return true;
}

bool AskFileName(const FileDialogSpec* spec, bool save, wchar_t* name, int capacity) {
    QString folder = StartFolder();
    RememberSpec(spec, folder);
    QString path;
    int filterIndex = 0;
    if (FileDialogsScripted() || HasMessageBoxSink()) {
        std::wstring answer;
        if (!TakeFileDialogAnswer(&answer, &filterIndex)) return false;
        path = QString::fromStdWString(answer);
    } else {
        bool started = false;
        if (!AskInProcessOfItsOwn(spec, save, folder, &path, &filterIndex, &started) &&
            (started || !AskInThisProcess(spec, save, folder, &path, &filterIndex))) {
            return false;
        }
    }
    path = save ? WithExtension(path, spec, filterIndex) : WithExtensionWhenMissing(path, ExtensionOf(spec, filterIndex));
    // A name that does not fit is refused rather than cut short, which would
    // name another file.
    if (path.isEmpty() || (int)path.toStdWString().size() >= capacity) return false;
    RememberFolderOf(path);
    CopyToWide(path, name, capacity);
    return true;
}

// The dialog's process: centred over ZEB's window and kept above it.
void PlaceOver(QFileDialog* dialog, qulonglong windowId, const QRect& nativeRect) {
    dialog->resize(dialog->sizeHint());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || nativeRect.isEmpty()) return;
    qreal ratio = screen->devicePixelRatio();
    QPoint centre(qRound(nativeRect.center().x() / ratio), qRound(nativeRect.center().y() / ratio));
    if (QScreen* there = QGuiApplication::screenAt(centre)) screen = there;
    QRect place(QPoint(0, 0), dialog->size());
    place.moveCenter(centre);
    QRect area = screen->availableGeometry();
    place.moveLeft(qMax(area.left(), qMin(place.left(), area.right() - place.width())));
    place.moveTop(qMax(area.top(), qMin(place.top(), area.bottom() - place.height())));
    dialog->move(place.topLeft());
    if (windowId && QGuiApplication::platformName() == "xcb") {
        dialog->winId();
        if (QWindow* owner = QWindow::fromWinId((WId)windowId)) dialog->windowHandle()->setTransientParent(owner);
    }
}

}  // namespace

int RunFileDialogProcess(int argc, char** argv) {
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QStringList head;
    for (int i = 0; i < 6 && !in.atEnd(); i++) head << in.readLine();
    if (head.size() < 6) return 2;
    QStringList filters, extensions;
    for (int i = 0, n = head[5].toInt(); i < n && i < 16 && !in.atEnd(); i++) {
        filters << in.readLine();
        extensions << in.readLine();
    }
    QStringList window = head[4].split(' ');
    QRect nativeRect = window.size() == 5 ? QRect(window[1].toInt(), window[2].toInt(), window[3].toInt(), window[4].toInt())
                                          : QRect();
    QApplication app(argc, argv);
    LoadQtTranslations();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FileDialog dialog(nullptr, head[1], head[0] == "save", filters, extensions, head[3].toInt(), head[2]);
    PlaceOver(&dialog, window.value(0).toULongLong(), nativeRect);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 1;
    QByteArray answer = (dialog.selectedFiles().first() + '\n' + QString::number(dialog.FilterIndex()) + '\n').toUtf8();
    fwrite(answer.constData(), 1, (size_t)answer.size(), stdout);
    return 0;
}

int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style) {
    QString t = FromWide(text), c = FromWide(caption);
    if (platform.run.active) PrintBox(c, t);
    int answer = 0;
    if (TakeScriptedBoxAnswer(owner, caption, text, style, &answer)) return answer;
    return ShowRealBox(t, c, style);
}

void ErrorBeep() {
    CountErrorBeep();
    QApplication::beep();
}

bool AskSaveFileName(HWindow, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, true, name, capacity);
}

bool AskOpenFileName(HWindow, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, false, name, capacity);
}

std::wstring LastFileDialogFolder() { return lastFileFolder; }
void ForgetFileDialogFolder() {
    rememberedFolder.clear();
    folderLoaded = false;
}

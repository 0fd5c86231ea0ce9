// Message boxes, the error beep and the open/save file dialogs, with the
// seams that answer them in advance for tests and scripted runs.
#include "platform/qt_internal.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <deque>

namespace {

// When set and no sink is installed, ShowMessageBox takes its answers from boxAnswers in queue
// order instead of showing a box, and falls back to DefaultAnswer once the queue is empty.
bool boxesScripted = false;
// A sink takes precedence over scripting: each box goes to it and gets the default answer.
// Installing one also makes AskFileName read from the queued paths.
MessageBoxSink boxSink = nullptr;
std::deque<int> boxAnswers;
std::vector<RecordedMessageBox> recordedBoxes;
int beepCount = 0;

// Set by a scripted run; AskFileName then answers from fileAnswers, one path per dialog in queue
// order.
bool filesScripted = false;
std::deque<std::wstring> fileAnswers;
std::wstring lastFileTitle;
std::wstring lastFileFilters;

// The low four style bits pick the buttons, so a yes/no style with icon bits set still gives
// AnswerYes; every other button set gives AnswerOk.
int DefaultAnswer(uint32_t style) { return (style & 0xF) == BoxYesNo ? AnswerYes : AnswerOk; }

// A scripted run shows each box as one line, its line breaks written as \n.
void PrintBox(const QString& caption, QString text) {
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QByteArray line = QString("MessageBox: %1: %2\n").arg(caption, text).toUtf8();
    fwrite(line.constData(), 1, (size_t)line.size(), stdout);
    fflush(stdout);
}

// The icon comes from bits 0xF0 and the buttons from bits 0xF. Escape counts as No or OK, so only
// a click on No yields AnswerNo.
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

// Builds Qt's filter string: a name "CSV" with pattern "*.csv" becomes "CSV (*.csv)". A name that
// already holds a parenthesis is used as it stands. Entries are joined with ";;".
QString FilterList(const FileDialogSpec* spec) {
    QStringList filters;
    for (int i = 0; spec && i < spec->filterCount; i++) {
        QString name = FromWide(spec->filters[i].name);
        QString pattern = FromWide(spec->filters[i].pattern);
        filters << (name.contains('(') ? name : QString("%1 (%2)").arg(name, pattern));
    }
    return filters.join(";;");
}

// Stores the title and the filters as name|pattern pairs joined by "|", so two filters read
// "CSV|*.csv|All|*.*". A null string is stored as empty.
void RememberSpec(const FileDialogSpec* spec) {
    lastFileTitle = spec && spec->title ? spec->title : L"";
    lastFileFilters.clear();
    for (int i = 0; spec && i < spec->filterCount; i++) {
        if (i > 0) lastFileFilters += L"|";
        lastFileFilters += std::wstring(spec->filters[i].name ? spec->filters[i].name : L"") + L"|" +
                           (spec->filters[i].pattern ? spec->filters[i].pattern : L"");
    }
}

// A name typed without an extension gets the dialog's default one.
QString WithDefaultExtension(const QString& path, const FileDialogSpec* spec) {
    QString ext = spec ? FromWide(spec->defaultExtension) : QString();
    // Only the file name part is checked for a dot, so a dotted directory does not count: "out"
    // with extension "csv" becomes "out.csv", while "out.txt" is left as it is.
    if (ext.isEmpty() || path.isEmpty() || QFileInfo(path).fileName().contains('.')) return path;
    return path + "." + ext;
}

bool AskFileName(const FileDialogSpec* spec, bool save, wchar_t* name, int capacity) {
    // Runs before any answer is chosen, so the title and filters are kept even when the dialog is
    // cancelled or the queue is empty.
    RememberSpec(spec);
    QString path;
    if (filesScripted || boxSink) {
        // An empty queue acts like a cancelled dialog.
        if (fileAnswers.empty()) return false;
        path = QString::fromStdWString(fileAnswers.front());
        fileAnswers.pop_front();
    } else {
        QFileDialog dialog(DeviceScreen(), spec ? FromWide(spec->title) : QString());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilter(FilterList(spec));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first();
    }
    if (save) path = WithDefaultExtension(path, spec);
    // A name that does not fit is refused rather than cut short, which would
    // name another file.
    if (path.isEmpty() || (int)path.toStdWString().size() >= capacity) return false;
    CopyToWide(path, name, capacity);
    return true;
}

}  // namespace

// Each box is recorded before it is answered, even one the sink will take. The answer then comes
// from the sink, from a real box when not scripted, from the queue, or from the default, in that
// order.
int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style) {
    QString t = FromWide(text), c = FromWide(caption);
    recordedBoxes.push_back(RecordedMessageBox{c.toStdWString(), t.toStdWString(), style, owner});
    // Printed in a scripted run whichever source answers the box.
    if (platform.run.active) PrintBox(c, t);
    if (boxSink) {
        boxSink(caption ? caption : L"", text ? text : L"", style);
        return DefaultAnswer(style);
    }
    if (!boxesScripted) return ShowRealBox(t, c, style);
    if (boxAnswers.empty()) return DefaultAnswer(style);
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

void ErrorBeep() {
    beepCount++;
    QApplication::beep();
}

bool AskSaveFileName(HWindow, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, true, name, capacity);
}

bool AskOpenFileName(HWindow, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, false, name, capacity);
}

void SetMessageBoxSink(MessageBoxSink sink) { boxSink = sink; }

void ScriptMessageBoxes(bool scripted) { boxesScripted = scripted; }
void QueueMessageBoxAnswer(int answer) { boxAnswers.push_back(answer); }
const std::vector<RecordedMessageBox>& RecordedMessageBoxes() { return recordedBoxes; }
// Clears only the record; queued answers and the beep count stay.
void ClearRecordedMessageBoxes() { recordedBoxes.clear(); }
int ErrorBeepCount() { return beepCount; }

void ScriptFileDialogs(bool scripted) { filesScripted = scripted; }
void QueueFileDialogAnswer(const std::wstring& path) { fileAnswers.push_back(path); }
std::wstring LastFileDialogTitle() { return lastFileTitle; }
std::wstring LastFileDialogFilters() { return lastFileFilters; }

/*
 * Holds the state that lets tests and scripted runs answer message boxes and file dialogs in
 * advance. Tests fill queues (box answers, file answers, a dialog size) and switches; the
 * platform's box and dialog code takes from them one entry at a time through
 * TakeScriptedBoxAnswer, TakeFileDialogAnswer and RememberFileDialog. It also records what was
 * asked (every box, the last dialog's title, filters and size, error beeps) for the tests to read
 * back. A message box sink comes before the box script. The remaining functions derive a file
 * type's extension from a dialog's filters and hand a chosen name back to the caller.
 */
#include "platform/scripted_ui.h"

#include "platform/system.h"
#include "platform/testing.h"

#include <deque>
#include <utility>
#include <vector>

namespace {

bool boxesScripted = false;
MessageBoxSink boxSink = nullptr;
std::deque<int> boxAnswers;
std::vector<RecordedMessageBox> recordedBoxes;
int beepCount = 0;
// Only meaningful while boxExitSet is true; TakeBoxExit clears the flag, so a LeaveNextBoxBy
// applies to one box only.
BoxExit boxExit = BoxExitOtherwise;
bool boxExitSet = false;

bool filesScripted = false;
std::deque<std::pair<std::wstring, int>> fileAnswers;  // path, chosen file type
std::wstring lastFileTitle;
std::wstring lastFileFilters;
int lastFileWidth = 0, lastFileHeight = 0;
// Zero means nothing is queued; RememberFileDialog uses the size and then resets both.
int leftWidth = 0, leftHeight = 0;  // queued: the size the user leaves the next dialog at

}  // namespace

// The low four bits of the style select the button set: a Yes/No box defaults to Yes, and any
// other box to Ok.
int DefaultBoxAnswer(uint32_t style) { return (style & 0xF) == BoxYesNo ? AnswerYes : AnswerOk; }

int AnswerOfBoxLeft(uint32_t style, bool yesButton) {
    if ((style & 0xF) != BoxYesNo) return AnswerOk;
    return yesButton ? AnswerYes : AnswerNo;
}

void LeaveNextBoxBy(BoxExit how) {
    boxExit = how;
    boxExitSet = true;
}

bool TakeBoxExit(BoxExit* how) {
    if (!boxExitSet) return false;
    boxExitSet = false;
    *how = boxExit;
    return true;
}

bool TakeScriptedBoxAnswer(HWindow owner, const wchar_t* caption, const wchar_t* text, uint32_t style, int* answer) {
    caption = caption ? caption : L"";
    text = text ? text : L"";
    // Recorded before anything is decided, so boxes later shown to the user also appear in
    // RecordedMessageBoxes.
    recordedBoxes.push_back(RecordedMessageBox{caption, text, style, owner});
    // The sink wins over the script and takes no queued answer, so answers queued for the script
    // stay for later boxes.
    if (boxSink) {
        boxSink(caption, text, style);
        *answer = DefaultBoxAnswer(style);
        return true;
    }
    if (!boxesScripted) return false;
    *answer = DefaultBoxAnswer(style);
    // An empty queue leaves the default button's answer set above.
    if (!boxAnswers.empty()) {
        *answer = boxAnswers.front();
        boxAnswers.pop_front();
    }
    return true;
}

bool HasMessageBoxSink() { return boxSink != nullptr; }
void CountErrorBeep() { beepCount++; }
bool FileDialogsScripted() { return filesScripted; }

void RememberFileDialog(FileDialogSpec* spec) {
    lastFileWidth = spec ? spec->width : 0;
    lastFileHeight = spec ? spec->height : 0;
    // The queued size replaces the spec's only when both parts are positive; it is reset either
    // way, so it never carries past the next dialog, even one without a spec.
    if (spec && leftWidth > 0 && leftHeight > 0) {
        spec->width = leftWidth;
        spec->height = leftHeight;
    }
    leftWidth = leftHeight = 0;
    lastFileTitle = spec && spec->title ? spec->title : L"";
    lastFileFilters.clear();
    // Name and pattern pairs joined by "|", e.g. two filters give "CSV|*.csv|All|*.*".
    for (int i = 0; spec && i < spec->filterCount; i++) {
        if (i > 0) lastFileFilters += L"|";
        lastFileFilters += std::wstring(spec->filters[i].name ? spec->filters[i].name : L"") + L"|" +
                           (spec->filters[i].pattern ? spec->filters[i].pattern : L"");
    }
}

bool TakeFileDialogAnswer(std::wstring* path, int* filterIndex) {
    if (fileAnswers.empty()) return false;
    *path = fileAnswers.front().first;
    *filterIndex = fileAnswers.front().second;
    fileAnswers.pop_front();
    return true;
}

namespace {

bool HasExtension(const std::wstring& path) {
    // Only the part after the last separator counts, so "a.b/file" has no extension while "file."
    // has one.
    size_t name = path.find_last_of(L"/\\");
    return path.find(L'.', name == std::wstring::npos ? 0 : name + 1) != std::wstring::npos;
}

}  // namespace

std::wstring NameWithTypeExtension(const std::wstring& path, const FileDialogSpec* spec, int filterIndex) {
    std::wstring ext = FileTypeExtension(spec, filterIndex);
    if (ext.empty() || path.empty() || HasExtension(path)) return path;
    return path + L"." + ext;
}

std::wstring NameWithExtensionWhenMissing(const std::wstring& path, const std::wstring& extension) {
    // "flug" gains ".lov" only when "flug" does not exist and "flug.lov" does; when neither
    // exists, "flug" comes back unchanged.
    if (extension.empty() || path.empty() || HasExtension(path) || KindOfPath(Utf8Of(path)) != PathMissing) return path;
    std::wstring with = path + L"." + extension;
    return KindOfPath(Utf8Of(with)) != PathMissing ? with : path;
}

bool DeliverChosenName(const std::wstring& path, wchar_t* name, int capacity) {
    if (path.empty() || !name || capacity <= 0) return false;
    // The terminator needs a place too: with capacity 5, a name of four characters is copied and
    // one of five gives an empty name.
    size_t length = path.size() < (size_t)capacity ? path.size() : 0;
    path.copy(name, length);
    name[length] = L'\0';
    return true;
}

std::wstring FileTypeExtension(const FileDialogSpec* spec, int filterIndex) {
    std::wstring fallback = spec && spec->defaultExtension ? spec->defaultExtension : L"";
    if (!spec || filterIndex < 0 || filterIndex >= spec->filterCount || !spec->filters[filterIndex].pattern) return fallback;
    std::wstring pattern = spec->filters[filterIndex].pattern;
    // "*.csv" gives "csv"; "*" fails this prefix test and falls back.
    if (pattern.compare(0, 2, L"*.") != 0) return fallback;
    std::wstring ext = pattern.substr(2);
    // "*.*" (extension "*") and "*.txt;*.log" both fall back to the default extension.
    if (ext.empty() || ext.find_first_of(L"*?;") != std::wstring::npos) return fallback;
    return ext;
}

void SetMessageBoxSink(MessageBoxSink sink) { boxSink = sink; }

void ScriptMessageBoxes(bool scripted) { boxesScripted = scripted; }
void QueueMessageBoxAnswer(int answer) { boxAnswers.push_back(answer); }
const std::vector<RecordedMessageBox>& RecordedMessageBoxes() { return recordedBoxes; }
void ClearRecordedMessageBoxes() { recordedBoxes.clear(); }
int ErrorBeepCount() { return beepCount; }

void ScriptFileDialogs(bool scripted) { filesScripted = scripted; }
void QueueFileDialogAnswer(const std::wstring& path, int filterIndex) { fileAnswers.emplace_back(path, filterIndex); }
std::wstring LastFileDialogTitle() { return lastFileTitle; }
std::wstring LastFileDialogFilters() { return lastFileFilters; }
void LastFileDialogSize(int* width, int* height) {
    *width = lastFileWidth;
    *height = lastFileHeight;
}
void QueueFileDialogSize(int width, int height) {
    leftWidth = width;
    leftHeight = height;
}

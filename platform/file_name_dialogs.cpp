// Asking for a file name, the same on every backend: the dialog is
// remembered for the tests, a queued answer stands in for the user where the
// run is scripted, the name typed gets its extension, and a name that does
// not fit comes back empty. The backend only shows the system's dialog
// (ShowFileDialog, platform/dialog_manager.h).
#include "platform/dialog_manager.h"
#include "platform/scripted_ui.h"

namespace {

std::wstring lastFolder;  // where the last dialog opened

bool AskFileName(FileDialogSpec* spec, bool save, wchar_t* name, int capacity) {
    RememberFileDialog(spec);
    lastFolder = spec && spec->folder && *spec->folder ? std::wstring(spec->folder) : DefaultFileDialogFolder();
    std::wstring path;
    int filterIndex = 0;
    if (FileDialogsScripted() || HasMessageBoxSink()) {
        if (!TakeFileDialogAnswer(&path, &filterIndex)) return false;
    } else if (!ShowFileDialog(spec, save, lastFolder, &path, &filterIndex)) {
        return false;
    }
    path = save ? NameWithTypeExtension(path, spec, filterIndex)
                : NameWithExtensionWhenMissing(path, FileTypeExtension(spec, filterIndex));
    return DeliverChosenName(path, name, capacity);
}

}  // namespace

bool AskSaveFileName(HWindow, FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, true, name, capacity);
}

bool AskOpenFileName(HWindow, FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, false, name, capacity);
}

std::wstring LastFileDialogFolder() { return lastFolder; }

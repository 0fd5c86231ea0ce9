// Where the open and save dialogs start and how large they are: the folder
// of the last file opened or saved, while that folder is there, and the size
// the user last gave a dialog, also in the next run (the settings group
// "Paths"). A save moves the folder only once the file is written, so a
// folder that refused the file is not offered again.
#include "files/files.h"
#include "platform/system.h"
#include "settings/settings.h"

#include <cwchar>
#include <string>

namespace {

struct FileDialogMemory {
    std::wstring folder;  // of the last file opened or saved; empty: none yet
    bool loaded;          // read from the settings
    int width, height;    // the dialogs' size; 0: the backend's own
    bool inMemoryOnly;    // the settings are left alone (a scripted run)
};
FileDialogMemory memory;

// A folder whose name is not UTF-8 (its stray bytes travel as U+DC80 + byte)
// is kept for this run only: the settings file holds text, and such a line
// would be one it cannot read.
bool HoldsStrayBytes(const std::wstring& folder) {
    if (sizeof(wchar_t) != 4) return false;
    for (wchar_t c : folder) {
        if ((unsigned)c >= 0xDC80 && (unsigned)c <= 0xDCFF) return true;
    }
    return false;
}

int StoredSize(SettingId id) {
    wchar_t text[settingsSchema[SettingFileDialogWidth].capacity];
    if (!ReadSchemaText(id, 0, text)) return 0;
    long value = std::wcstol(text, nullptr, 10);
    return value > 0 && value < 100000 ? (int)value : 0;
}

void Load() {
    if (memory.loaded) return;
    wchar_t text[settingsSchema[SettingLastFolder].capacity];
    memory.folder = ReadSchemaText(SettingLastFolder, 0, text) ? text : L"";
    memory.width = StoredSize(SettingFileDialogWidth);
    memory.height = StoredSize(SettingFileDialogHeight);
    memory.loaded = true;
}

void RememberSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == memory.width && height == memory.height)) return;
    memory.width = width;
    memory.height = height;
    if (memory.inMemoryOnly) return;
    WriteSchemaNumber(SettingFileDialogWidth, 0, (unsigned)width);
    WriteSchemaNumber(SettingFileDialogHeight, 0, (unsigned)height);
}

bool Ask(HWindow owner, const FileDialogSpec* offered, bool save, wchar_t* name, int capacity) {
    Load();
    FileDialogSpec spec = *offered;
    bool folderThere = !memory.folder.empty() && KindOfPath(Utf8Of(memory.folder)) == PathFolder;
    spec.folder = folderThere ? memory.folder.c_str() : nullptr;
    spec.width = memory.width;
    spec.height = memory.height;
    bool chosen = save ? AskSaveFileName(owner, &spec, name, capacity) : AskOpenFileName(owner, &spec, name, capacity);
    RememberSize(spec.width, spec.height);
    return chosen;
}

}  // namespace

bool AskFileToOpen(HWindow owner, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    if (!Ask(owner, spec, false, name, capacity)) return false;
    RememberFolderOf(name);
    return true;
}

bool AskFileToSave(HWindow owner, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return Ask(owner, spec, true, name, capacity);
}

void RememberFolderOf(const wchar_t* path) {
    Load();
    std::wstring folder = WideOf(FolderOf(Utf8Of(path)));
    if (folder == memory.folder) return;
    memory.folder = folder;
    if (!memory.inMemoryOnly && !HoldsStrayBytes(folder)) WriteSchemaText(SettingLastFolder, 0, folder.c_str());
}

void ForgetRememberedFolder() { memory.loaded = false; }

void KeepFileFolderInMemory(bool inMemoryOnly) { memory.inMemoryOnly = inMemoryOnly; }

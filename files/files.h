// Recording files: the .lov writer and reader and the CSV writer.
#pragma once

#include "platform/platform.h"

#include <cstdint>

void SaveRecordings(HWindow owner);
// Both writers show their own error box; they return success for callers
// that need it (the command-line tool).
bool WriteLovFile(const wchar_t* fileName, HWindow owner);
bool WriteCsvFile(const wchar_t* fileName, HWindow owner);
// The store's samples first..end - 1 alone, in the same format: the capacity
// column starts at 0 on the first of them. Over the whole store it is the
// file WriteCsvFile writes.
bool WriteCsvSamples(const wchar_t* fileName, HWindow owner, uint32_t first, uint32_t end);
void ReadLovFile(HWindow owner);
// Reads a named file; on failure shows the error box, leaves the store as it
// was and returns false.
bool ReadLovFileNamed(const wchar_t* fileName, HWindow owner);

// The open and save dialogs, started in the folder of the last file opened
// or saved and at the size the user last gave one (file_dialogs.cpp). A file
// chosen for opening moves that folder at once; a save moves it with
// RememberFolderOf once the file is written.
bool AskFileToOpen(HWindow owner, const FileDialogSpec* spec, wchar_t* name, int capacity);
bool AskFileToSave(HWindow owner, const FileDialogSpec* spec, wchar_t* name, int capacity);
void RememberFolderOf(const wchar_t* path);
// Reads the folder and the size from the settings again at the next dialog.
void ForgetRememberedFolder();
// On: folder and size are kept for this run only, never written to the settings.
void KeepFileFolderInMemory(bool inMemoryOnly);

// True when the name selects the .lov type (third character from the end is L or l).
bool NameSelectsLov(const wchar_t* fileName);

// The text of one CSV number column, exactly as the writer puts it into a
// line: what "%8.1f", "%8.2f" or "%8.3f" (decimals 1 to 3) would write, of its
// first ten characters without spaces, with a decimal comma when `german`.
// Into `text` (room for 11 characters); returns its length.
int CsvNumberText(char* text, float value, int decimals, bool german);

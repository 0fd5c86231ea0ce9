// The seams that answer message boxes and file dialogs in advance (tests,
// scripted runs, zeb-cli's sink), and what was asked of them: one state for
// the platform with Qt and for the one without.
#pragma once

#include "platform/platform.h"
#include "platform/testing.h"

#include <string>

// Records the box. True, with *answer set, when the sink or the script takes
// it (a queued answer, else the default button); false when the platform
// must show it to the user.
bool TakeScriptedBoxAnswer(HWindow owner, const wchar_t* caption, const wchar_t* text, uint32_t style, int* answer);
int DefaultBoxAnswer(uint32_t style);
// The answer of a box the user has left: Yes only through its Yes button;
// Escape, the close button and anything else give the safe answer (No).
int AnswerOfBoxLeft(uint32_t style, bool yesButton);
// How the test wants the next real box left, once (LeaveNextBoxBy).
bool TakeBoxExit(BoxExit* how);
bool HasMessageBoxSink();
void CountErrorBeep();

bool FileDialogsScripted();
// Remembers the dialog asked for, for the tests to read back; gives it the
// size queued for it as the one the user left it at.
void RememberFileDialog(FileDialogSpec* spec);
// The next queued answer: the path and the file type chosen with it.
bool TakeFileDialogAnswer(std::wstring* path, int* filterIndex);
// The extension of the chosen file type ("*.csv" gives "csv"); a pattern of
// every file, or no type, gives the dialog's default one.
std::wstring FileTypeExtension(const FileDialogSpec* spec, int filterIndex);
// A name given without an extension gets the one of the chosen file type
// when saving; when opening only where the bare name is missing and the name
// with it is there ("flug" for "flug.lov").
std::wstring NameWithTypeExtension(const std::wstring& path, const FileDialogSpec* spec, int filterIndex);
std::wstring NameWithExtensionWhenMissing(const std::wstring& path, const std::wstring& extension);
// Hands a chosen name to the caller of a file dialog: false for none (a
// cancel). A name that does not fit comes back empty rather than cut short,
// which would name another file, so that the open or save that follows fails
// with its error box.
bool DeliverChosenName(const std::wstring& path, wchar_t* name, int capacity);

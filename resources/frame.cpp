// Running a dialog from its template, and the frame of the full-screen dialogs.
#include "resources/frame.h"

#include "resources/resources.h"

intptr_t RunModalDialog(int templateId, HWindow parent, WindowProc proc, intptr_t param) {
    const DialogTemplate* tpl = FindDialogTemplate(templateId);
    if (!tpl) return -1;
    return RunDialog(tpl, parent, proc, param);
}

void InitDialogFrame(HWindow dialog) {
    MakeDialogFullScreen(dialog);
    Rect r = GetWindowRect(dialog);
    MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top + MenuBarHeight, false);
}

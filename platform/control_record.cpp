// The calls on a control that only the program changes, answered from the
// control's record: a backend shows each change on its widget with one call
// (MirrorControl) and is never asked to read it back, so the three backends
// cannot drift apart in what they report.
#include "platform/dialog_manager.h"

#include <algorithm>

namespace {

ControlRecord* OfKind(HWindow dialog, int id, ControlKind kind) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    return c && c->kind == kind ? c : nullptr;
}

}  // namespace

bool HasControl(HWindow dialog, int id) { return ControlRecordOf(dialog, id) != nullptr; }

void ShowControl(HWindow dialog, int id, bool visible) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    if (!c) return;
    c->visible = visible;
    MirrorControl(dialog, *c, ChangedVisible);
}

bool IsControlVisible(HWindow dialog, int id) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    return c && c->visible;
}

void EnableControl(HWindow dialog, int id, bool enabled) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    if (!c) return;
    c->enabled = enabled;
    MirrorControl(dialog, *c, ChangedEnabled);
}

bool IsControlEnabled(HWindow dialog, int id) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    return c && c->enabled;
}

void EditSetLimit(HWindow dialog, int id, int characters) {
    ControlRecord* c = OfKind(dialog, id, CtlEdit);
    if (!c) return;
    c->editLimit = characters > 0 ? characters : 32767;
    MirrorControl(dialog, *c, ChangedEditLimit);
}

void ProgressSetPos(HWindow dialog, int id, int pos) {
    ControlRecord* c = OfKind(dialog, id, CtlProgress);
    if (!c) return;
    c->barPos = std::clamp(pos, 0, 100);
    MirrorControl(dialog, *c, ChangedProgress);
}

int ProgressPos(HWindow dialog, int id) {
    ControlRecord* c = OfKind(dialog, id, CtlProgress);
    return c ? c->barPos : 0;
}

void TrackSetTickFrequency(HWindow dialog, int id, int frequency) {
    ControlRecord* c = OfKind(dialog, id, CtlTrackBar);
    if (!c) return;
    c->tickFrequency = std::max(frequency, 0);
    MirrorControl(dialog, *c, ChangedTicks);
}

void SetCheck(HWindow dialog, int id, bool checked) {
    ControlRecord* c = OfKind(dialog, id, CtlCheckBox);
    if (!c) return;
    c->checked = checked;
    MirrorControl(dialog, *c, ChangedCheck);
}

bool GetCheck(HWindow dialog, int id) {
    ControlRecord* c = OfKind(dialog, id, CtlCheckBox);
    return c && c->checked;
}

void CheckedByUser(HWindow dialog, ControlRecord& box, bool checked) {
    box.checked = checked;
    Deliver(dialog, MsgCommand, MakeWParam((uint32_t)box.id, NotifyClicked), 0);
}

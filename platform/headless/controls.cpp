// The controls of a dialog template as plain records, the calls that set and
// read them by their template numbers, and the test seams that work them as
// a user would. Setting a control from the program sends no message; what the
// user does sends what the control would send.
#include "platform/headless/headless.h"
#include "platform/scroll_input.h"

#include <algorithm>

namespace {

enum : int { TabStripHeight = 20 };

Rect ControlGeometry(const ControlTemplate& t, int font) {
    int x = DialogUnitsToPixelsX(t.x, font), y = DialogUnitsToPixelsY(t.y, font);
    int h = t.kind == CtlDropList ? (int)DropListHeight : DialogUnitsToPixelsY(t.cy, font);
    return Rect{x, y, x + DialogUnitsToPixelsX(t.cx, font), y + h};
}

Control* OfKind(HWindow dialog, int id, ControlKind kind) {
    Control* c = FindControl(dialog, id);
    return c && c->kind == kind ? c : nullptr;
}

Control* BarControl(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    return c && (c->kind == CtlTrackBar || IsScrollBar(*c)) ? c : nullptr;
}

int CopyOut(const std::wstring& text, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    int n = std::min((int)text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

// A scroll bar with an empty range keeps its thumb at the start.
int ClampToBar(const Control& c, int pos) { return c.barMax > c.barMin ? std::clamp(pos, c.barMin, c.barMax) : c.barMin; }

void AskStaticColor(HWindow dialog, Control& c) {
    if (c.kind != CtlStatic || dialog->ended || dialog->destroyed) return;
    DrawContext dc{};
    dc.textColor = 0x000000;
    dc.backColor = HeadlessBackground;
    intptr_t brush = Deliver(dialog, MsgCtlColorStatic, (uintptr_t)&dc, c.id);
    c.hasBackground = brush != 0;
    if (brush) c.background = BrushColor((HBrush)brush);
    c.textColor = dc.textColor;
}

std::wstring EscapeLines(const std::wstring& text) {
    std::wstring out;
    for (wchar_t ch : text) {
        if (ch == L'\n') out += L"\\n";
        else out += ch;
    }
    return out;
}

std::wstring DumpText(const Control& c) {
    auto range = [](int pos, int lo, int hi) {
        return std::to_wstring(pos) + L" " + std::to_wstring(lo) + L".." + std::to_wstring(hi);
    };
    switch (c.kind) {
    case CtlCheckBox: return c.checked ? L"[x]" : L"[ ]";
    case CtlTab:
    case CtlDropList: return c.selection >= 0 ? EscapeLines(c.items[(size_t)c.selection]) : L"";
    case CtlProgress: return range(c.barPos, 0, 100);
    case CtlTrackBar:
    case CtlHScrollBar:
    case CtlVScrollBar: return range(c.barPos, c.barMin, c.barMax);
    default: return EscapeLines(c.text);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and lookup

void CreateControls(HWindow dialog) {
    const DialogTemplate* tpl = dialog->tpl;
    int count = tpl->controls ? tpl->controlCount : 0;
    for (int i = 0; i < count; i++) {
        const ControlTemplate& t = tpl->controls[i];
        Control c{};
        c.id = t.id;
        c.kind = t.kind;
        c.style = t.style;
        c.box = ControlGeometry(t, tpl->fontSize);
        if (t.text && t.kind != CtlDropList && t.kind != CtlTab) c.text = t.text;
        if (t.kind == CtlTrackBar) c.barMax = 100;
        dialog->controls.push_back(c);
    }
}

Control* FindControl(HWindow dialog, int id) {
    if (!dialog) return nullptr;
    for (Control& c : dialog->controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

ControlRecord* ControlRecordOf(HWindow dialog, int id) { return FindControl(dialog, id); }

// The record is all there is of a control.
void ShowBarState(HWindow, ControlRecord&) {}

void MirrorControl(HWindow dialog, ControlRecord& control, ControlChange change) {
    if (change == ChangedVisible && control.visible) AskStaticColor(dialog, static_cast<Control&>(control));
}

void AskStaticColors(HWindow dialog, const Rect& area) {
    for (Control& c : dialog->controls) {
        if (c.kind == CtlStatic && c.visible && !IsEmptyRect(Intersect(c.box, area))) AskStaticColor(dialog, c);
    }
}

void SendCommand(HWindow dialog, int id, int notify) {
    Deliver(dialog, MsgCommand, MakeWParam((uint32_t)id, (uint32_t)notify), 0);
}

// ---------------------------------------------------------------------------
// Texts, visibility, check boxes

void SetControlText(HWindow dialog, int id, const wchar_t* text) {
    Control* c = FindControl(dialog, id);
    if (!c || c->kind == CtlDropList || c->kind == CtlTab) return;
    c->text = text ? text : L"";
    if (c->kind == CtlEdit && (int)c->text.size() > c->editLimit) c->text.resize((size_t)c->editLimit);
}

int GetControlText(HWindow dialog, int id, wchar_t* buffer, int capacity) {
    Control* c = FindControl(dialog, id);
    if (!c) return CopyOut(L"", buffer, capacity);
    if (c->kind == CtlDropList) return CopyOut(c->selection >= 0 ? c->items[(size_t)c->selection] : L"", buffer, capacity);
    if (c->kind == CtlTab) return CopyOut(L"", buffer, capacity);
    return CopyOut(c->text, buffer, capacity);
}

// ---------------------------------------------------------------------------
// Drop-down lists: adding never selects

void ListReset(HWindow dialog, int id) {
    Control* c = OfKind(dialog, id, CtlDropList);
    if (!c) return;
    c->items.clear();
    c->selection = -1;
}

void ListAdd(HWindow dialog, int id, const wchar_t* text) {
    Control* c = OfKind(dialog, id, CtlDropList);
    if (c) c->items.push_back(text ? text : L"");
}

void ListSelect(HWindow dialog, int id, int index) {
    Control* c = OfKind(dialog, id, CtlDropList);
    if (c) c->selection = index >= 0 && index < (int)c->items.size() ? index : -1;
}

int ListSelection(HWindow dialog, int id) {
    Control* c = OfKind(dialog, id, CtlDropList);
    return c ? c->selection : -1;
}

int ListCount(HWindow dialog, int id) {
    Control* c = OfKind(dialog, id, CtlDropList);
    return c ? (int)c->items.size() : 0;
}

int ListItemText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity) {
    Control* c = OfKind(dialog, id, CtlDropList);
    bool inside = c && index >= 0 && index < (int)c->items.size();
    return CopyOut(inside ? c->items[(size_t)index] : L"", buffer, capacity);
}

// ---------------------------------------------------------------------------
// Tab controls: the first tab inserted is selected, and the selection stays
// on its tab when others are inserted before it

void TabDeleteAll(HWindow dialog, int id) {
    Control* c = OfKind(dialog, id, CtlTab);
    if (!c) return;
    c->items.clear();
    c->selection = -1;
}

void TabInsert(HWindow dialog, int id, int position, const wchar_t* text) {
    Control* c = OfKind(dialog, id, CtlTab);
    if (!c) return;
    int at = std::clamp(position, 0, (int)c->items.size());
    c->items.insert(c->items.begin() + at, text ? text : L"");
    if (c->selection < 0) c->selection = 0;
    else if (at <= c->selection) c->selection++;
}

void TabSelect(HWindow dialog, int id, int index) {
    Control* c = OfKind(dialog, id, CtlTab);
    if (c && index >= 0 && index < (int)c->items.size()) c->selection = index;
}

int TabSelection(HWindow dialog, int id) {
    Control* c = OfKind(dialog, id, CtlTab);
    return c ? c->selection : -1;
}

int TabCount(HWindow dialog, int id) {
    Control* c = OfKind(dialog, id, CtlTab);
    return c ? (int)c->items.size() : 0;
}

int TabText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity) {
    Control* c = OfKind(dialog, id, CtlTab);
    bool inside = c && index >= 0 && index < (int)c->items.size();
    return CopyOut(inside ? c->items[(size_t)index] : L"", buffer, capacity);
}

// ---------------------------------------------------------------------------
// Progress, track and scroll bars

void BarSetRange(HWindow dialog, int id, int min, int max, bool) {
    Control* c = BarControl(dialog, id);
    if (!c) return;
    c->barMin = min;
    if (c->kind == CtlTrackBar) {
        c->barMax = std::max(min, max);
        c->barPos = std::clamp(c->barPos, c->barMin, c->barMax);
    } else {
        c->barMax = max;
        c->barPos = ClampToBar(*c, c->barPos);
    }
}

void BarSetPos(HWindow dialog, int id, int pos, bool) {
    Control* c = BarControl(dialog, id);
    if (!c) return;
    c->barPos = c->kind == CtlTrackBar ? std::clamp(pos, c->barMin, c->barMax) : ClampToBar(*c, pos);
}

int BarPos(HWindow dialog, int id) {
    Control* c = BarControl(dialog, id);
    return c ? c->barPos : 0;
}

void BarRange(HWindow dialog, int id, int* min, int* max) {
    Control* c = BarControl(dialog, id);
    if (min) *min = c ? c->barMin : 0;
    if (max) *max = c ? c->barMax : 0;
}

// What the bar itself sends for a line or page step, or for its thumb
// dragged to one end and let go (ScrollTop, ScrollBottom).
// ---------------------------------------------------------------------------
// Test seams that read or work the controls as a user would

std::vector<std::wstring> DumpControls(HWindow window) {
    std::vector<std::wstring> lines;
    if (!window) return lines;
    for (const Control& c : window->controls) lines.push_back(std::to_wstring(c.id) + L"\t" + DumpText(c));
    return lines;
}

Rect ControlRect(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    return c ? c->box : Rect{0, 0, 0, 0};
}

// A disabled control takes no tap.
void TapControl(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    if (!c || !c->enabled) return;
    switch (c->kind) {
    case CtlCheckBox: CheckedByUser(dialog, *c, !c->checked); break;
    case CtlPushButton: SendCommand(dialog, id, NotifyClicked); break;
    case CtlStatic:
        if (c->style & StyleNotify) SendCommand(dialog, id, NotifyClicked);
        break;
    case CtlTab: Deliver(dialog, MsgNotify, (uintptr_t)id, NotifyTabSelChange); break;
    case CtlDropList: SendCommand(dialog, id, NotifySelChange); break;
    default: break;
    }
}

void SelectTab(HWindow dialog, int id, int index) {
    Control* c = OfKind(dialog, id, CtlTab);
    if (!c || index < 0 || index >= (int)c->items.size()) return;
    c->selection = index;
    Deliver(dialog, MsgNotify, (uintptr_t)id, NotifyTabSelChange);
}

void SelectListEntry(HWindow dialog, int id, int index) {
    Control* c = OfKind(dialog, id, CtlDropList);
    if (!c || index < 0 || index >= (int)c->items.size()) return;
    c->selection = index;
    SendCommand(dialog, id, NotifySelChange);
}

void TypeText(HWindow dialog, int id, const wchar_t* text) {
    if (!OfKind(dialog, id, CtlEdit)) return;
    SetControlText(dialog, id, text);
    SendCommand(dialog, id, NotifyEditChange);
}

// Each key that the limit lets in changes the text and says so; a key past
// the limit is refused without a word, as an edit box does.
void TypeKeys(HWindow dialog, int id, const wchar_t* text) {
    for (const wchar_t* p = text; p && *p; p++) {
        Control* c = OfKind(dialog, id, CtlEdit);
        if (!c || (int)c->text.size() >= c->editLimit) return;
        c->text += *p;
        SendCommand(dialog, id, NotifyEditChange);
    }
}

void MoveTrackBar(HWindow dialog, int id, int pos) {
    Control* c = OfKind(dialog, id, CtlTrackBar);
    if (!c) return;
    c->barPos = std::clamp(pos, c->barMin, c->barMax);
    SendScroll(dialog, *c, ScrollThumbPosition, c->barPos);
}

// The dialog manager's rule of the keys (DialogKey), as a screen gives them.
void PressKey(HWindow window, TestKey key) { DialogKey(window, key); }

// One line per whole notch; bars, track bars, lists and the tab strip keep
// the wheel to themselves (the body of a tab control lies behind the
// controls drawn over it).
void TurnWheel(HWindow window, int x, int y, int eighths, bool shift) {
    if (!window || window->keyBar == 0 || window->ended) return;
    for (const Control& c : window->controls) {
        bool keeps = c.kind == CtlDropList || c.kind == CtlTab || c.kind == CtlTrackBar || IsScrollBar(c);
        int bottom = c.kind == CtlTab ? std::min(c.box.bottom, c.box.top + TabStripHeight) : c.box.bottom;
        if (keeps && c.visible && x >= c.box.left && x < c.box.right && y >= c.box.top && y < bottom) return;
    }
    StepBarByWheel(window, shift ? window->otherBar : window->keyBar, &window->wheelRest, eighths, ScrollBarByUser);
}

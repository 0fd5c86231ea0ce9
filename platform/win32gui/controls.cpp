// The controls of a dialog template as native Win32 controls, and the calls
// that set and read them by their template numbers. User actions become our
// messages here; setting a control from the program sends none.
#include "platform/win32gui/gui.h"

#include <algorithm>

namespace {

// Set while the program changes a control: the notifications that Windows
// sends for such a change are not the user's.
int programChange = 0;
// Each guard adds one to the count when made and takes it off when its scope ends, so guards can
// nest. ControlCommand and ControlNotify pass nothing on while the count is above zero. A guard
// therefore has to live across the call whose notifications are to be hidden, not just be made
// before it.
struct ProgramChange {
    ProgramChange() { programChange++; }
    ~ProgramChange() { programChange--; }
};

// The result is the control's box in the template's unscaled pixels; MakeControl and LayoutStatic
// turn it into device pixels with Scaled. Position and width come from the template's dialog
// units. A drop-down list's height is the fixed closed row DropListHeight and not the template's
// cy, which MakeControl uses for the height of the open list.
RECT ControlGeometry(const ControlTemplate& t, int font) {
    int x = DialogUnitsToPixelsX(t.x, font), y = DialogUnitsToPixelsY(t.y, font);
    int h = t.kind == CtlDropList ? DropListHeight : DialogUnitsToPixelsY(t.cy, font);
    return RECT{x, y, x + DialogUnitsToPixelsX(t.cx, font), y + h};
}

// Copies the Control's stored barMin, barMax and barPos to the native bar. An empty range gets
// nMax one above nMin, so the system still receives a range it can draw. For example, barMin 5 and
// barMax 5 become 5..6, with the thumb at barPos, which BarSetRange has pinned to 5.
// SIF_DISABLENOSCROLL keeps such a bar shown, disabled, instead of hiding it.
void ShowBarState(Control& c) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = c.barMin;
    info.nMax = c.barMax > c.barMin ? c.barMax : c.barMin + 1;
    info.nPage = 0;
    info.nPos = c.barPos;
    SetScrollInfo(c.hwnd, SB_CTL, &info, TRUE);
}

// The dialog procedure gets MsgCommand with the template number and the notification code packed
// into wParam by MakeWParam, and an lParam of 0.
void SendCommand(HWindow dialog, int id, int notify) {
    Deliver(dialog, MsgCommand, MakeWParam((uint32_t)id, (uint32_t)notify), 0);
}

// Framed texts and edit boxes draw their frame themselves, one logical pixel
// wide as on Linux: the system's WS_BORDER is one device pixel at any scale,
// and a picture through WM_PRINT leaves it out (under Wine). An edit box's
// text line sits in the middle of its box, as a line edit's does on Linux;
// the system's single-line edit puts it at the top.
enum : UINT_PTR { BoxedSubclass = 1 };
// Bits of the subclass's reference data. MakeControl ORs them together, and BoxedProc receives the
// combination as its kind.
const DWORD_PTR BoxFramed = 1, BoxEdit = 2;

// Scaled(1) device pixels, but never fewer than one.
int FrameWidth() { return std::max(1, Scaled(1)); }

// The client part of a boxed control, in its window's coordinates.
RECT BoxedClient(HWND hwnd, DWORD_PTR kind, int w, int h) {
    // The frame width applies only to framed boxes. The clamps keep the rectangle from turning
    // inside out: with w 1 and b 2, both left and right are 2, which gives an empty client.
    int b = (kind & BoxFramed) ? FrameWidth() : 0;
    RECT r{b, b, std::max<int>(w - b, b), std::max<int>(h - b, b)};
    if (!(kind & BoxEdit)) return r;
    // The line height is measured in the font the control holds right now. When the box has room,
    // the client shrinks to one line centred in it. For example, an inner height of 20 and a line
    // of 13 give top += (20 - 13 + 1) / 2 = 4, leaving 4 pixels above the line and 3 below. A line
    // as tall as the box or taller leaves the whole inner rectangle as the client.
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0));
    TEXTMETRICW m{};
    GetTextMetricsW(dc, &m);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    int line = (int)m.tmHeight;
    if (line > 0 && line < r.bottom - r.top) {
        r.top += (r.bottom - r.top - line + 1) / 2;
        r.bottom = r.top + line;
    }
    return r;
}

// The client is clipped out first, so only the ring around it is painted: white padding for edits,
// then four black bands of FrameWidth for framed boxes. SaveDC and RestoreDC hand the caller's DC
// back without the exclusion. This matters when the DC is a WM_PRINT target that the client is
// printed into next.
void PaintBoxedFrame(HWND hwnd, DWORD_PTR kind, HDC dc, int w, int h) {
    RECT client = BoxedClient(hwnd, kind, w, h);
    int saved = SaveDC(dc);
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    RECT all{0, 0, w, h};
    if (kind & BoxEdit) ::FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    if (kind & BoxFramed) {
        int b = FrameWidth();
        RECT edges[4] = {{0, 0, w, b}, {0, h - b, w, h}, {0, 0, b, h}, {w - b, 0, w, h}};
        for (RECT& e : edges) ::FillRect(dc, &e, (HBRUSH)GetStockObject(BLACK_BRUSH));
    }
    RestoreDC(dc, saved);
}

// kind is the BoxEdit and BoxFramed bits that MakeControl gave as reference data.
LRESULT CALLBACK BoxedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR kind) {
    switch (message) {
    case WM_NCCALCSIZE: {
        // With wParam TRUE the proposed window rectangle is rgrc[0]; otherwise lParam points
        // straight at a RECT. The rectangle becomes BoxedClient's client, moved into the same
        // coordinates. Returning without the default keeps the system from taking its own border
        // off as well.
        RECT* r = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
        RECT client = BoxedClient(hwnd, kind, r->right - r->left, r->bottom - r->top);
        OffsetRect(&client, r->left, r->top);
        *r = client;
        return 0;
    }
    case WM_NCPAINT: {
        // The whole window DC is painted, and the default is not called, so the system's own
        // border never appears.
        HDC dc = GetWindowDC(hwnd);
        RECT w;
        GetWindowRect(hwnd, &w);
        PaintBoxedFrame(hwnd, kind, dc, w.right - w.left, w.bottom - w.top);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_NCHITTEST: {
        // The padding of an edit box is the box's; a text lets taps through
        // unless it tells of them.
        LRESULT hit = DefSubclassProc(hwnd, message, wParam, lParam);
        // Hits the default already classes as client, transparent or nowhere stand. Anything else
        // falls in the padding or frame: an edit takes it as its own, and a static text takes it
        // only with SS_NOTIFY.
        if (hit == HTCLIENT || hit == HTTRANSPARENT || hit == HTNOWHERE) return hit;
        if (kind & BoxEdit) return HTCLIENT;
        return (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_SETFONT: {
        // The edit's line height follows its font.
        LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        // The default runs first so that WM_GETFONT already returns the new font. SWP_FRAMECHANGED
        // then makes the system send WM_NCCALCSIZE again, and BoxedClient recomputes the line from
        // that font.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return result;
    }
    case WM_PRINT: {
        // A print without PRF_NONCLIENT is left to the default. Otherwise the frame is painted
        // straight into the target, and the client is printed into a DC of its own. That DC is
        // first filled with what the target holds there, then copied back at the client's offset.
        // An empty client, or a request without PRF_CLIENT, stops after the frame.
        if (!(lParam & PRF_NONCLIENT)) break;
        RECT w;
        GetWindowRect(hwnd, &w);
        int width = w.right - w.left, height = w.bottom - w.top;
        HDC target = (HDC)wParam;
        PaintBoxedFrame(hwnd, kind, target, width, height);
        // The control prints its client at the origin of a DC of its own.
        RECT client = BoxedClient(hwnd, kind, width, height);
        int cw = client.right - client.left, ch = client.bottom - client.top;
        if (cw <= 0 || ch <= 0 || !(lParam & PRF_CLIENT)) return 0;
        HDC dc = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, cw, ch);
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, cw, ch, target, client.left, client.top, SRCCOPY);
        // The client part alone is printed, with the flags minus PRF_NONCLIENT.
        DefSubclassProc(hwnd, WM_PRINTCLIENT, (WPARAM)dc, lParam & ~(LPARAM)PRF_NONCLIENT);
        BitBlt(target, client.left, client.top, cw, ch, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return 0;
    }
    // The subclass is removed on the window's last message; the break still forwards that message
    // to the default.
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, BoxedProc, BoxedSubclass); break;
    default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Declared ahead because the painters below use them before their definitions.
std::wstring WindowText(HWND hwnd);
std::wstring ListText(HWND hwnd, int index);

// Check boxes and drop-down lists are painted here at the device scale: the
// system draws their box and arrow button at its own size whatever the
// scale, a tiny box beside text twice its height. What they do (checking,
// dropping the list, the keys) stays the system's. The arrow button is as
// narrow as the arrow's place on Linux, which leaves the text of the
// narrowest list ("COM5:") the room it has there.
enum : UINT_PTR { ScaledPaintSubclass = 2 };
// Sizes in logical pixels, put through Scaled when painting. For example, at scale 2 the check box
// is drawn 26 device pixels square, unless the control is less tall than that.
enum : int { CheckBoxSize = 13, CheckTextGap = 4, DropButtonWidth = 14 };

// dc is borrowed from WM_PRINTCLIENT's wParam (own false) or comes from BeginPaint (own true), so
// EndControlPaint ends only a paint that was begun here.
struct PaintTarget {
    HDC dc;
    PAINTSTRUCT ps;
    bool own;
};

PaintTarget BeginControlPaint(HWND hwnd, UINT message, WPARAM wParam) {
    PaintTarget t{};
    if (message == WM_PRINTCLIENT) {
        t.dc = (HDC)wParam;
        return t;
    }
    t.dc = BeginPaint(hwnd, &t.ps);
    t.own = true;
    return t;
}

void EndControlPaint(HWND hwnd, PaintTarget& t) {
    if (t.own) EndPaint(hwnd, &t.ps);
}

// The whole client is filled white, then the box is drawn vertically centred at min(Scaled(13),
// client height). For example, a client 20 high at scale 1 gives a 13-pixel box whose top is at
// (20 - 13) / 2 = 3. Checked, pushed and disabled looks come from BM_GETSTATE. The label starts a
// scaled gap to the right of the box.
void PaintCheckBox(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    ::FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    bool enabled = IsWindowEnabled(hwnd) != 0;
    LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
    int size = std::min<int>(Scaled(CheckBoxSize), r.bottom - r.top);
    RECT box{r.left, (r.top + r.bottom - size) / 2, r.left + size, (r.top + r.bottom - size) / 2 + size};
    UINT look = DFCS_BUTTONCHECK | DFCS_FLAT | ((state & BST_CHECKED) ? DFCS_CHECKED : 0) |
                ((state & BST_PUSHED) ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE);
    DrawFrameControl(dc, &box, DFC_BUTTON, look);
    std::wstring text = WindowText(hwnd);
    RECT label{box.right + Scaled(CheckTextGap), r.top, r.right, r.bottom};
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), (int)text.size(), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The focus rectangle appears only while the box has focus and the UI state does not hide
    // focus cues. It is fitted to the label's measured text with one pixel of room, vertically
    // centred, and cut at the client's right edge.
    if (GetFocus() == hwnd && !(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT measured = label;
        DrawTextW(dc, text.c_str(), (int)text.size(), &measured, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        RECT focus{label.left - 1, (r.top + r.bottom - (measured.bottom - measured.top)) / 2 - 1,
                   std::min<int>(measured.right + 1, r.right), 0};
        focus.bottom = focus.top + (measured.bottom - measured.top) + 2;
        DrawFocusRect(dc, &focus);
    }
    SelectObject(dc, old);
}

// The painter works from the outside in: a shadow-coloured frame at least one device pixel wide, a
// field in the window colour (button face when disabled), and an arrow button Scaled(14) wide at
// the right, never extending left of the field. The text sits between the field's left and the
// button. A closed, focused list shows its text on the highlight colour, and no selection shows no
// text.
void PaintDropList(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    bool dropped = SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    int b = std::max(1, Scaled(1));
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    ::FillRect(dc, &r, frame);
    DeleteObject(frame);
    RECT field{r.left + b, r.top + b, r.right - b, r.bottom - b};
    ::FillRect(dc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    RECT button{std::max<int>(field.left, field.right - Scaled(DropButtonWidth)), field.top, field.right, field.bottom};
    DrawFrameControl(dc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | DFCS_FLAT | (dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    RECT text{field.left + Scaled(2), field.top, button.left - Scaled(1), field.bottom};
    bool focused = GetFocus() == hwnd && !dropped;
    if (focused) {
        RECT selected{field.left + Scaled(1), field.top + Scaled(1), button.left - Scaled(1), field.bottom - Scaled(1)};
        ::FillRect(dc, &selected, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    int sel = (int)SendMessageW(hwnd, CB_GETCURSEL, 0, 0);
    std::wstring label = sel >= 0 ? ListText(hwnd, sel) : std::wstring();
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextW(dc, label.c_str(), (int)label.size(), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// kind is the ControlKind that MakeControl passed. CtlCheckBox gets the check painter, and any
// other kind gets the drop-list painter; MakeControl gives this subclass to no other kinds.
LRESULT CALLBACK ScaledPaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR kind) {
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        PaintTarget t = BeginControlPaint(hwnd, message, wParam);
        if (kind == CtlCheckBox) PaintCheckBox(hwnd, t.dc);
        else PaintDropList(hwnd, t.dc);
        EndControlPaint(hwnd, t);
        return 0;
    }
    // Erasing is skipped because both painters fill their whole client themselves.
    case WM_ERASEBKGND: return 1;
    // The system paints these changes at once, in its own size: they are
    // painted over again.
    case BM_SETCHECK:
    case BM_SETSTATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_UPDATEUISTATE:
    case CB_SETCURSEL:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        // The system handles the message first, so the new state is in place. RDW_UPDATENOW then
        // repaints at once, over whatever the system drew at its own size. The IsWindow check
        // covers a message that destroyed the control.
        LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (IsWindow(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return result;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, ScaledPaintProc, ScaledPaintSubclass); break;
    default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The arrows a tab control shows when its tabs do not fit come at the
// system's size; they are made as large as the scale makes the rest, at the
// right end of the strip where the control put them. The control moves them
// back whenever it lays out its strip, so they are sized again after it.
enum : UINT_PTR { TabArrowsSubclass = 3 };

// The arrows are the up-down child a tab control makes when its tabs overflow; nothing is done
// without one or at scale 1. The strip's height is the bottom of tab 0's rectangle, so a control
// with no tabs is left alone. The height is the smaller of the scaled scroll-bar height and the
// strip; the width is twice that, capped at the client width. The arrows keep their current bottom
// and move to the client's right edge. For example, h 34 gives 68 pixels of width.
void ScaleTabArrows(HWND tab) {
    HWND arrows = FindWindowExW(tab, nullptr, UPDOWN_CLASSW, nullptr);
    if (!arrows || win.scale <= 1) return;
    RECT strip{};
    if (!SendMessageW(tab, TCM_GETITEMRECT, 0, (LPARAM)&strip)) return;
    RECT client, now;
    ::GetClientRect(tab, &client);
    GetWindowRect(arrows, &now);
    // The arrows' screen rectangle is changed into the tab control's client coordinates, where
    // wanted is also expressed.
    MapWindowPoints(nullptr, tab, (POINT*)&now, 2);
    int h = std::min<int>(ScaledLength(GetSystemMetrics(SM_CYHSCROLL)), std::max<int>(strip.bottom, 1));
    int w = std::min<int>(2 * h, client.right);
    RECT wanted{client.right - w, std::max<int>(0, now.bottom - h), client.right, std::max<int>(0, now.bottom - h) + h};
    // The arrows do not move when they are already where they should be.
    if (EqualRect(&wanted, &now)) return;
    SetWindowPos(arrows, HWND_TOP, wanted.left, wanted.top, w, h, SWP_NOACTIVATE);
}

// Every message goes to the control first. Only after it has laid out its strip (a size, a move, a
// scroll, or a change of items or selection) are the arrows sized again. WM_NCDESTROY removes the
// subclass and forwards the message.
LRESULT CALLBACK TabArrowsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, TabArrowsProc, TabArrowsSubclass);
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }
    LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_HSCROLL:
    case TCM_INSERTITEMW:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_SETCURSEL:
    case TCM_SETITEMW:
        ScaleTabArrows(hwnd);
        break;
    default: break;
    }
    return result;
}

HWND MakeControl(HWindow dialog, const ControlTemplate& t, const RECT& box) {
    // WS_CLIPSIBLINGS keeps overlapping controls from painting over each other. CreateControls
    // puts tab controls and group boxes at the bottom under the controls that lie on them.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    const wchar_t* cls = L"STATIC";
    const wchar_t* text = t.text ? t.text : L"";
    int height = box.bottom - box.top;
    switch (t.kind) {
    case CtlStatic:
        // In a static text, centring wins over right alignment; in an edit box, right alignment
        // wins. SS_NOPREFIX shows an ampersand as itself.
        style |= (t.style & StyleCenter) ? SS_CENTER : (t.style & StyleRight) ? SS_RIGHT : SS_LEFT;
        if (t.style & StyleNotify) style |= SS_NOTIFY;
        style |= SS_NOPREFIX;
        break;
    case CtlEdit:
        cls = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        style |= (t.style & StyleRight) ? ES_RIGHT : (t.style & StyleCenter) ? ES_CENTER : ES_LEFT;
        break;
    case CtlCheckBox:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    case CtlDropList:
        cls = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        // The template gives the height with the list dropped down.
        height = std::max(ScaledSpan(box.top, DialogUnitsToPixelsY(t.cy, dialog->tpl->fontSize)),
                          ScaledSpan(box.top, DropListHeight * 5));
        break;
    case CtlPushButton:
        cls = L"BUTTON";
        style |= WS_TABSTOP | ((t.style & StyleDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        if (t.style & StyleMultiline) style |= BS_MULTILINE;
        break;
    case CtlGroupBox:
        cls = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
    case CtlTab:
        cls = WC_TABCONTROLW;
        style |= WS_TABSTOP | TCS_TABS;
        // Rows of tabs are stretched to the strip's width unless the template asks for ragged
        // rows.
        if (!(t.style & StyleRaggedRight)) style |= TCS_RIGHTJUSTIFY;
        break;
    case CtlProgress:
        cls = PROGRESS_CLASSW;
        break;
    case CtlTrackBar:
        cls = TRACKBAR_CLASSW;
        style |= WS_TABSTOP | TBS_HORZ | TBS_BOTTOM;
        break;
    case CtlHScrollBar:
        cls = L"SCROLLBAR";
        style |= SBS_HORZ;
        break;
    case CtlVScrollBar:
        cls = L"SCROLLBAR";
        style |= SBS_VERT;
        break;
    }
    // The drop list's height was already scaled above. The width is taken between two scaled
    // edges, so boxes that share an edge in the template meet on the same device pixel.
    if (t.kind != CtlDropList) height = ScaledSpan(box.top, height);
    HWND hwnd = CreateWindowExW(exStyle, cls, text, style, Scaled(box.left), Scaled(box.top),
                                Scaled(box.right) - Scaled(box.left), height, dialog->client,
                                (HMENU)(INT_PTR)(t.id >= 0 ? t.id : 0xFFFF), win.instance, nullptr);
    if (!hwnd) return nullptr;
    if (t.kind == CtlCheckBox || t.kind == CtlDropList) {
        SetWindowSubclass(hwnd, ScaledPaintProc, ScaledPaintSubclass, (DWORD_PTR)t.kind);
    }
    if (t.kind == CtlTab) SetWindowSubclass(hwnd, TabArrowsProc, TabArrowsSubclass, 0);
    // Only edits and framed static texts get the boxed subclass. A border asked for on any other
    // kind draws no frame here.
    DWORD_PTR boxed = (t.kind == CtlEdit ? BoxEdit : 0) | ((t.style & StyleBorder) ? BoxFramed : 0);
    if (t.kind == CtlEdit || (t.kind == CtlStatic && (t.style & StyleBorder))) {
        SetWindowSubclass(hwnd, BoxedProc, BoxedSubclass, boxed);
    }
    // The font is set after the subclasses, so BoxedProc's WM_SETFONT branch recomputes the edit's
    // line for this font. FALSE asks for no redraw.
    SendMessageW(hwnd, WM_SETFONT, (WPARAM)dialog->font, FALSE);
    // The text keeps two logical pixels from the frame, as on Linux.
    if (t.kind == CtlEdit) SendMessageW(hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(Scaled(2), Scaled(2)));
    switch (t.kind) {
    case CtlDropList:
        // The closed box is as high as the template's row on Linux.
        SendMessageW(hwnd, CB_SETITEMHEIGHT, (WPARAM)-1, ScaledSpan(box.top, DropListHeight) - 6);
        // The entries of the open list get a little air, as on Linux.
        SendMessageW(hwnd, CB_SETITEMHEIGHT, 0, SendMessageW(hwnd, CB_GETITEMHEIGHT, 0, 0) + Scaled(4));
        break;
    // Progress bars always run 0..100; DumpControls reports them with that range.
    case CtlProgress: SendMessageW(hwnd, PBM_SETRANGE32, 0, 100); break;
    case CtlTrackBar:
        // Track bars start at 0..100 with a page of 20, until BarSetRange replaces these.
        SendMessageW(hwnd, TBM_SETRANGEMIN, FALSE, 0);
        SendMessageW(hwnd, TBM_SETRANGEMAX, FALSE, 100);
        SendMessageW(hwnd, TBM_SETPAGESIZE, 0, 20);
        break;
    default: break;
    }
    return hwnd;
}

// Returns null for a missing template number or a control of another kind, so the list and tab
// calls below do nothing on such an id.
template <ControlKind K>
Control* ControlOfKind(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    return c && c->kind == K ? c : nullptr;
}

// Track bars and scroll bars only; progress bars are not bars for these calls.
Control* BarControl(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    if (!c || (c->kind != CtlTrackBar && !IsScrollBar(*c))) return nullptr;
    return c;
}

// One extra character leaves room for the terminator. The string is then cut to the count
// GetWindowTextW returned, which is empty when it returns 0.
std::wstring WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring text((size_t)n + 1, L'\0');
    n = GetWindowTextW(hwnd, &text[0], n + 1);
    text.resize((size_t)std::max(n, 0));
    return text;
}

std::wstring ListText(HWND hwnd, int index) {
    LRESULT n = SendMessageW(hwnd, CB_GETLBTEXTLEN, (WPARAM)index, 0);
    // An index past the entries gives CB_ERR, and with it an empty text.
    if (n == CB_ERR) return std::wstring();
    std::wstring text((size_t)n + 1, L'\0');
    n = SendMessageW(hwnd, CB_GETLBTEXT, (WPARAM)index, (LPARAM)&text[0]);
    text.resize(n == CB_ERR ? 0 : (size_t)n);
    return text;
}

// The text is read through a buffer of 256 characters; a failed read gives an empty text.
std::wstring TabTextOf(HWND hwnd, int index) {
    wchar_t buffer[256] = {0};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 256;
    if (!SendMessageW(hwnd, TCM_GETITEMW, (WPARAM)index, (LPARAM)&item)) return std::wstring();
    return buffer;
}

// Copies at most capacity - 1 characters, terminates them and returns the count. For example,
// "COM5:" into a capacity of 4 gives "COM" and 3. A null buffer or a capacity of zero or less
// copies nothing and returns 0.
int CopyOut(const std::wstring& text, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    int n = std::min((int)text.size(), capacity - 1);
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

// A drop-down list's text is its selected entry, or empty with none. Tabs and bars have no text;
// every other control gives its window text.
std::wstring ControlText(const Control& c) {
    if (c.kind == CtlDropList) {
        int sel = (int)SendMessageW(c.hwnd, CB_GETCURSEL, 0, 0);
        return sel >= 0 ? ListText(c.hwnd, sel) : std::wstring();
    }
    if (c.kind == CtlTab || c.kind == CtlProgress || c.kind == CtlTrackBar || IsScrollBar(c)) return std::wstring();
    return WindowText(c.hwnd);
}

// The dialog procedure receives MsgCtlColorStatic with a DrawContext set to black on the dialog
// background. It may change textColor and return a brush, whose colour becomes the background.
// Nothing is asked of a dialog that has ended or been destroyed.
void AskStaticColor(HWindow dialog, Control& c) {
    if (c.kind != CtlStatic || dialog->ended || dialog->destroyed) return;
    DrawContext dc{};
    dc.textColor = 0x000000;
    dc.backColor = DialogBackground;
    intptr_t brush = Deliver(dialog, MsgCtlColorStatic, (uintptr_t)&dc, c.id);
    bool had = c.hasBackground;
    Color before = c.background;
    c.hasBackground = brush != 0;
    if (brush) c.background = BrushColor((HBrush)brush);
    c.textColor = dc.textColor;
    // The cached brush goes when the background is gone, newly set or of another colour. One is
    // made again below for any background left without a brush.
    if (c.brush && (!c.hasBackground || !had || before != c.background)) {
        DeleteObject(c.brush);
        c.brush = nullptr;
    }
    if (c.hasBackground && !c.brush) c.brush = CreateSolidBrush(ToColorRef(c.background));
}

// A plain one-line text may reach past its box, as on Linux: with the
// dialogs' larger font a label would otherwise lose its end. Framed and
// tappable texts keep their box. The ink of a last letter that reaches past
// its advance ("t") gets room too: the system clips it at the window's edge,
// where it puts the end of a right-aligned text.
void LayoutStatic(HWindow dialog, Control& c) {
    // Measures the text, its line height and the negative right bearing of its last character, all
    // in the dialog's font.
    if (c.kind != CtlStatic) return;
    std::wstring text = WindowText(c.hwnd);
    HDC dc = GetDC(c.hwnd);
    HGDIOBJ old = SelectObject(dc, dialog->font);
    TEXTMETRICW m{};
    GetTextMetricsW(dc, &m);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    ABC last{};
    int overhang = 0;
    if (!text.empty() && GetCharABCWidthsW(dc, text.back(), text.back(), &last) && last.abcC < 0) overhang = -last.abcC;
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    int boxW = Scaled(c.box.right) - Scaled(c.box.left), boxH = Scaled(c.box.bottom) - Scaled(c.box.top);
    // A box less than two lines high counts as one line. Taller boxes, and framed or tappable
    // texts, get exactly their scaled box.
    bool oneLine = boxH < 2 * m.tmHeight;
    if (!oneLine || (c.style & (StyleBorder | StyleNotify))) {
        MoveWindow(c.hwnd, Scaled(c.box.left), Scaled(c.box.top), boxW, boxH, TRUE);
        return;
    }
    // The window is at least one line high and at least the text's width plus one pixel wide.
    int height = std::max<int>(boxH, m.tmHeight);
    int x = Scaled(c.box.left);
    int width = std::max<int>(boxW, size.cx + 1);
    if (c.style & StyleRight) {
        // The window still covers the whole box; its right edge, and with
        // it the text's end, moves out by the overhang.
        width += overhang;
        // The right edge moves out to the box's right plus the overhang. For example, a box from
        // 10 to 60 with text 70 wide and an overhang of 2 gives width max(50, 71) + 2 = 73 and x =
        // 60 + 2 - 73 = -11, so the window ends at 62.
        x = Scaled(c.box.right) + overhang - width;
    } else {
        // Left and centred texts keep the overhang inside the width. A centred text shifts left by
        // half of what it grew: 60 wide in a 50-pixel box starts 5 pixels before the box.
        width = std::max<int>(boxW, size.cx + overhang + 1);
        if (c.style & StyleCenter) x = Scaled(c.box.left) - (width - boxW) / 2;
    }
    MoveWindow(c.hwnd, x, Scaled(c.box.top), width, height, TRUE);
}

// Newlines become the two characters \n, so each control stays on one line of the dump.
std::wstring EscapeLines(std::wstring text) {
    std::wstring out;
    for (wchar_t ch : text) {
        if (ch == L'\n') out += L"\\n";
        else out += ch;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and lookup

void CreateControls(HWindow dialog) {
    const DialogTemplate* tpl = dialog->tpl;
    // A template without controls yields none. The reserve means the vector does not reallocate
    // while the template's controls are pushed.
    int count = tpl->controls ? tpl->controlCount : 0;
    dialog->controls.reserve((size_t)count);
    for (int i = 0; i < count; i++) {
        const ControlTemplate& t = tpl->controls[i];
        Control c{};
        c.id = t.id;
        c.kind = t.kind;
        c.style = t.style;
        c.box = ControlGeometry(t, tpl->fontSize);
        {
            // Notifications sent while the control is being made are not taken as the user's.
            ProgramChange change;
            c.hwnd = MakeControl(dialog, t, c.box);
        }
        // The edit's first text is the baseline that ControlCommand compares EN_CHANGE against.
        if (c.kind == CtlEdit) c.editText = WindowText(c.hwnd);
        dialog->controls.push_back(c);
        if (IsScrollBar(dialog->controls.back())) ShowBarState(dialog->controls.back());
        LayoutStatic(dialog, dialog->controls.back());
    }
    // Frames and tab controls lie behind the controls drawn over them,
    // wherever they stand in the template.
    for (Control& c : dialog->controls) {
        // Tab controls go to the bottom first and group boxes after them, so group boxes end
        // beneath the tab controls, and both end beneath every other control.
        if (c.kind == CtlTab) SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    for (Control& c : dialog->controls) {
        if (c.kind == CtlGroupBox) SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Only the static texts' cached brushes are released here; the control windows are not touched.
void DestroyControls(HWindow dialog) {
    for (Control& c : dialog->controls) {
        if (c.brush) DeleteObject(c.brush);
        c.brush = nullptr;
    }
}

// The first control with the template number wins; a null dialog finds nothing.
Control* FindControl(HWindow dialog, int id) {
    if (!dialog) return nullptr;
    for (Control& c : dialog->controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

ControlRecord* ControlRecordOf(HWindow dialog, int id) { return FindControl(dialog, id); }

// The record given must be one of this file's Controls, since it is static_cast.
void ShowBarState(HWindow, ControlRecord& bar) { ShowBarState(static_cast<Control&>(bar)); }

// Copies one changed field of the record to the native control. A control that is shown does not
// take activation, and a static text asks its colours again. The check is set under a guard, so
// anything the control reports about it is not taken as the user's. Tick marks are switched by
// style: automatic ticks at the frequency when it is above zero, otherwise none, with the ticks
// cleared.
void MirrorControl(HWindow dialog, ControlRecord& control, ControlChange change) {
    Control& c = static_cast<Control&>(control);
    switch (change) {
    case ChangedVisible:
        ShowWindow(c.hwnd, c.visible ? SW_SHOWNA : SW_HIDE);
        if (c.visible) AskStaticColor(dialog, c);
        break;
    case ChangedEnabled: EnableWindow(c.hwnd, c.enabled); break;
    case ChangedCheck: {
        ProgramChange program;
        SendMessageW(c.hwnd, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    }
    case ChangedEditLimit: SendMessageW(c.hwnd, EM_SETLIMITTEXT, (WPARAM)c.editLimit, 0); break;
    case ChangedProgress: SendMessageW(c.hwnd, PBM_SETPOS, (WPARAM)c.barPos, 0); break;
    case ChangedTicks: {
        LONG style = GetWindowLongW(c.hwnd, GWL_STYLE);
        if (c.tickFrequency > 0) {
            SetWindowLongW(c.hwnd, GWL_STYLE, (style & ~TBS_NOTICKS) | TBS_AUTOTICKS);
            SendMessageW(c.hwnd, TBM_SETTICFREQ, (WPARAM)c.tickFrequency, 0);
        } else {
            SetWindowLongW(c.hwnd, GWL_STYLE, (style & ~TBS_AUTOTICKS) | TBS_NOTICKS);
            SendMessageW(c.hwnd, TBM_CLEARTICS, TRUE, 0);
        }
        break;
    }
    }
}

// The lookup matches a control's own window or any window under it.
Control* ControlOfHandle(HWindow dialog, HWND hwnd) {
    if (!dialog || !hwnd) return nullptr;
    for (Control& c : dialog->controls) {
        // A drop-down list's edit part and list are children of its own.
        if (c.hwnd == hwnd || IsChild(c.hwnd, hwnd)) return &c;
    }
    return nullptr;
}

// Compares the unscaled boxes of the static texts against the area, and asks colours again of
// those that overlap it.
void AskStaticColors(HWindow dialog, const Rect& area) {
    RECT part{area.left, area.top, area.right, area.bottom};
    for (Control& c : dialog->controls) {
        RECT overlap;
        if (c.kind == CtlStatic && IntersectRect(&overlap, &c.box, &part)) AskStaticColor(dialog, c);
    }
}

// The colour question of a static text goes to the procedure each time the
// text is painted; every other control is drawn on the dialog's white.
LRESULT ControlColor(HWindow dialog, HWND hwnd, HDC dc) {
    // The brush is made on the first call and shared by every control that has no background of
    // its own.
    static HBRUSH white = CreateSolidBrush(ToColorRef(DialogBackground));
    Control* c = ControlOfHandle(dialog, hwnd);
    if (c && c->kind == CtlStatic) {
        AskStaticColor(dialog, *c);
        // A disabled text is grey, whatever colour the procedure chose.
        SetTextColor(dc, IsWindowEnabled(hwnd) ? ToColorRef(c->textColor) : GetSysColor(COLOR_GRAYTEXT));
        Color back = c->hasBackground ? c->background : DialogBackground;
        SetBkColor(dc, ToColorRef(back));
        // The returned brush is the system's answer for painting the static's background.
        return (LRESULT)(c->hasBackground && c->brush ? c->brush : white);
    }
    SetBkColor(dc, ToColorRef(DialogBackground));
    return (LRESULT)white;
}

void ControlCommand(HWindow dialog, HWND hwnd, int code) {
    // Drop-down lists are redrawn for every command, the program's included; only then are the
    // program's changes and unknown windows dropped.
    Control* c = ControlOfHandle(dialog, hwnd);
    // A list that closed or changed its entry painted itself at its own size.
    if (c && c->kind == CtlDropList) RedrawWindow(c->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (programChange > 0 || !c) return;
    switch (c->kind) {
    case CtlStatic:
        if (code == STN_CLICKED && (c->style & StyleNotify)) SendCommand(dialog, c->id, NotifyClicked);
        break;
    case CtlEdit:
        // A key the full box refused changes nothing, whatever the box says.
        if (code == EN_CHANGE && WindowText(hwnd) != c->editText) {
            // editText is updated before the notification, so the next EN_CHANGE compares against
            // this text.
            c->editText = WindowText(hwnd);
            SendCommand(dialog, c->id, NotifyEditChange);
        }
        break;
    case CtlCheckBox:
        // The box has already toggled itself; its new state goes to CheckedByUser.
        if (code == BN_CLICKED) CheckedByUser(dialog, *c, SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
        break;
    case CtlPushButton:
        if (code == BN_CLICKED) SendCommand(dialog, c->id, NotifyClicked);
        break;
    case CtlDropList:
        // Only a confirmed choice counts; moving through the open list sends nothing.
        if (code == CBN_SELENDOK) SendCommand(dialog, c->id, NotifySelChange);
        break;
    default: break;
    }
}

// The bar's own codes are the core's scroll codes. A scroll bar shows the
// procedure's position again after each message; while its thumb is dragged
// it follows the user.
void ControlScroll(HWindow dialog, HWND hwnd, int code, bool) {
    // SB_ENDSCROLL is never passed on. A track bar reports the position it already holds, with the
    // code it was given.
    Control* c = ControlOfHandle(dialog, hwnd);
    if (!c || code == SB_ENDSCROLL) return;
    if (c->kind == CtlTrackBar) {
        int pos = (int)SendMessageW(hwnd, TBM_GETPOS, 0, 0);
        SendScroll(dialog, *c, code, pos);
        return;
    }
    if (!IsScrollBar(*c)) return;
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO info{};
    info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(hwnd, SB_CTL, &info);
        // A thumb code reports the position where the thumb is, or barMin when the range is empty.
        int pos = c->barMax > c->barMin ? info.nTrackPos : c->barMin;
        SendScroll(dialog, *c, code, pos);
        // While the thumb is dragged the stored position is not shown again, so the thumb stays
        // under the user's pointer.
        if (code == SB_THUMBTRACK) return;
    } else {
        // Other codes report the stored position, and the procedure decides where the bar goes.
        SendScroll(dialog, *c, code, c->barPos);
    }
    // After the procedure has answered, the bar shows barPos, unless the procedure destroyed the
    // dialog meanwhile.
    if (!dialog->destroyed) ShowBarState(*c);
}

// Only a tab control's selection change is passed on, and never while the program is changing
// controls.
void ControlNotify(HWindow dialog, NMHDR* header) {
    if (!header || programChange > 0) return;
    Control* c = ControlOfHandle(dialog, header->hwndFrom);
    if (c && c->kind == CtlTab && header->code == TCN_SELCHANGE) {
        Deliver(dialog, MsgNotify, (uintptr_t)c->id, NotifyTabSelChange);
    }
}

// ---------------------------------------------------------------------------
// Texts, visibility, check boxes

void SetControlText(HWindow dialog, int id, const wchar_t* text) {
    Control* c = FindControl(dialog, id);
    if (!c) return;
    ProgramChange change;
    // Only texts, group boxes, edits, check boxes and push buttons take a text; other kinds ignore
    // it.
    switch (c->kind) {
    case CtlStatic:
    case CtlGroupBox:
    case CtlEdit:
    case CtlCheckBox:
    case CtlPushButton: SetWindowTextW(c->hwnd, text ? text : L""); break;
    default: break;
    }
    // The edit's baseline follows the new text, so no EN_CHANGE reports it; LayoutStatic fits a
    // static text to it and leaves other kinds alone.
    if (c->kind == CtlEdit) c->editText = WindowText(c->hwnd);
    LayoutStatic(dialog, *c);
}

int GetControlText(HWindow dialog, int id, wchar_t* buffer, int capacity) {
    Control* c = FindControl(dialog, id);
    return CopyOut(c ? ControlText(*c) : std::wstring(), buffer, capacity);
}

// ---------------------------------------------------------------------------
// Drop-down lists

void ListReset(HWindow dialog, int id) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    if (!c) return;
    ProgramChange change;
    SendMessageW(c->hwnd, CB_RESETCONTENT, 0, 0);
}

void ListAdd(HWindow dialog, int id, const wchar_t* text) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    if (!c) return;
    ProgramChange change;
    SendMessageW(c->hwnd, CB_ADDSTRING, 0, (LPARAM)(text ? text : L""));
}

void ListSelect(HWindow dialog, int id, int index) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    if (!c) return;
    ProgramChange change;
    int count = (int)SendMessageW(c->hwnd, CB_GETCOUNT, 0, 0);
    // An index outside the entries clears the selection, sending -1.
    SendMessageW(c->hwnd, CB_SETCURSEL, index >= 0 && index < count ? (WPARAM)index : (WPARAM)-1, 0);
}

int ListSelection(HWindow dialog, int id) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    if (!c) return -1;
    LRESULT sel = SendMessageW(c->hwnd, CB_GETCURSEL, 0, 0);
    return sel == CB_ERR ? -1 : (int)sel;
}

int ListCount(HWindow dialog, int id) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    return c ? (int)SendMessageW(c->hwnd, CB_GETCOUNT, 0, 0) : 0;
}

int ListItemText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    // A negative index gives an empty text, and so does one past the entries, through ListText's
    // CB_ERR.
    return CopyOut(c && index >= 0 ? ListText(c->hwnd, index) : std::wstring(), buffer, capacity);
}

// ---------------------------------------------------------------------------
// Tab controls

void TabDeleteAll(HWindow dialog, int id) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    if (!c) return;
    ProgramChange change;
    SendMessageW(c->hwnd, TCM_DELETEALLITEMS, 0, 0);
}

void TabInsert(HWindow dialog, int id, int position, const wchar_t* text) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    if (!c) return;
    ProgramChange change;
    int count = (int)SendMessageW(c->hwnd, TCM_GETITEMCOUNT, 0, 0);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = (LPWSTR)(text ? text : L"");
    // The position is clamped to 0..count, so any position past the end appends the tab.
    SendMessageW(c->hwnd, TCM_INSERTITEMW, (WPARAM)std::clamp(position, 0, count), (LPARAM)&item);
}

void TabSelect(HWindow dialog, int id, int index) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    // An index outside the tabs changes nothing.
    if (!c || index < 0 || index >= (int)SendMessageW(c->hwnd, TCM_GETITEMCOUNT, 0, 0)) return;
    ProgramChange change;
    SendMessageW(c->hwnd, TCM_SETCURSEL, (WPARAM)index, 0);
}

int TabSelection(HWindow dialog, int id) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    // No selected tab gives the control's own -1.
    return c ? (int)SendMessageW(c->hwnd, TCM_GETCURSEL, 0, 0) : -1;
}

int TabCount(HWindow dialog, int id) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    return c ? (int)SendMessageW(c->hwnd, TCM_GETITEMCOUNT, 0, 0) : 0;
}

int TabText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    return CopyOut(c && index >= 0 ? TabTextOf(c->hwnd, index) : std::wstring(), buffer, capacity);
}

// ---------------------------------------------------------------------------
// Progress, track and scroll bars

void BarSetRange(HWindow dialog, int id, int min, int max, bool redraw) {
    Control* c = BarControl(dialog, id);
    if (!c) return;
    ProgramChange change;
    if (c->kind == CtlTrackBar) {
        SendMessageW(c->hwnd, TBM_SETRANGEMIN, FALSE, min);
        // The maximum is never below the minimum, and only the last message asks for a redraw.
        SendMessageW(c->hwnd, TBM_SETRANGEMAX, redraw, std::max(min, max));
        // The page is a fifth of the span but at least 1: 0..100 gives 20, and 0..3 gives 1.
        SendMessageW(c->hwnd, TBM_SETPAGESIZE, 0, std::max(1, (max - min) / 5));
        return;
    }
    c->barMin = min;
    c->barMax = max;
    // Scroll bars keep their range in the record, and the position is clamped into it. An empty or
    // inverted range pins the position to min.
    c->barPos = max > min ? std::clamp(c->barPos, min, max) : min;
    ShowBarState(*c);
}

void BarSetPos(HWindow dialog, int id, int pos, bool redraw) {
    Control* c = BarControl(dialog, id);
    if (!c) return;
    ProgramChange change;
    if (c->kind == CtlTrackBar) {
        SendMessageW(c->hwnd, TBM_SETPOS, redraw, pos);
        return;
    }
    c->barPos = c->barMax > c->barMin ? std::clamp(pos, c->barMin, c->barMax) : c->barMin;
    ShowBarState(*c);
}

int BarPos(HWindow dialog, int id) {
    Control* c = BarControl(dialog, id);
    if (!c) return 0;
    if (c->kind == CtlTrackBar) return (int)SendMessageW(c->hwnd, TBM_GETPOS, 0, 0);
    return c->barPos;
}

// An id that names no bar reports 0..0.
void BarRange(HWindow dialog, int id, int* min, int* max) {
    Control* c = BarControl(dialog, id);
    int lo = 0, hi = 0;
    if (c && c->kind == CtlTrackBar) {
        lo = (int)SendMessageW(c->hwnd, TBM_GETRANGEMIN, 0, 0);
        hi = (int)SendMessageW(c->hwnd, TBM_GETRANGEMAX, 0, 0);
    } else if (c) {
        lo = c->barMin;
        hi = c->barMax;
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

// ---------------------------------------------------------------------------
// Test seams that read or work the controls as a user would

std::vector<std::wstring> DumpControls(HWindow window) {
    // One line per control, "number<TAB>text". A check box is reported from the record's checked
    // field, and a scroll bar from the record's stored position and range.
    std::vector<std::wstring> lines;
    if (!window) return lines;
    for (const Control& c : window->controls) {
        std::wstring text;
        switch (c.kind) {
        case CtlCheckBox: text = c.checked ? L"[x]" : L"[ ]"; break;
        case CtlTab: {
            int sel = (int)SendMessageW(c.hwnd, TCM_GETCURSEL, 0, 0);
            text = sel >= 0 ? TabTextOf(c.hwnd, sel) : std::wstring();
            break;
        }
        case CtlProgress: text = std::to_wstring(SendMessageW(c.hwnd, PBM_GETPOS, 0, 0)) + L" 0..100"; break;
        case CtlTrackBar:
            text = std::to_wstring(SendMessageW(c.hwnd, TBM_GETPOS, 0, 0)) + L" " +
                   std::to_wstring(SendMessageW(c.hwnd, TBM_GETRANGEMIN, 0, 0)) + L".." +
                   std::to_wstring(SendMessageW(c.hwnd, TBM_GETRANGEMAX, 0, 0));
            break;
        case CtlHScrollBar:
        case CtlVScrollBar:
            text = std::to_wstring(c.barPos) + L" " + std::to_wstring(c.barMin) + L".." + std::to_wstring(c.barMax);
            break;
        default: text = ControlText(c); break;
        }
        lines.push_back(std::to_wstring(c.id) + L"\t" + EscapeLines(text));
    }
    return lines;
}

// The unscaled template box, even for a static text whose window LayoutStatic widened.
Rect ControlRect(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    if (!c) return Rect{0, 0, 0, 0};
    return Rect{c->box.left, c->box.top, c->box.right, c->box.bottom};
}

// A tap behaves as a real one: a disabled control does nothing, a check box
// toggles first.
void TapControlHandle(HWindow dialog, Control* c) {
    // A check box toggles from the record's state. The native box is set under a guard, and
    // CheckedByUser reports the change once. A tap on a tab control or a drop-down list notifies
    // without changing its selection.
    if (!IsWindowEnabled(c->hwnd)) return;
    switch (c->kind) {
    case CtlCheckBox: {
        bool checked = !c->checked;
        {
            ProgramChange change;
            SendMessageW(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        CheckedByUser(dialog, *c, checked);
        break;
    }
    case CtlPushButton: SendCommand(dialog, c->id, NotifyClicked); break;
    case CtlStatic:
        if (c->style & StyleNotify) SendCommand(dialog, c->id, NotifyClicked);
        break;
    case CtlTab: Deliver(dialog, MsgNotify, (uintptr_t)c->id, NotifyTabSelChange); break;
    case CtlDropList: SendCommand(dialog, c->id, NotifySelChange); break;
    default: break;
    }
}

void TapControl(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    if (c) TapControlHandle(dialog, c);
}

void SelectTab(HWindow dialog, int id, int index) {
    Control* c = ControlOfKind<CtlTab>(dialog, id);
    // The selection changes under a guard, so whatever the control reports about it is dropped.
    // The notification is then delivered once, as the user's.
    if (!c || index < 0 || index >= (int)SendMessageW(c->hwnd, TCM_GETITEMCOUNT, 0, 0)) return;
    {
        ProgramChange change;
        SendMessageW(c->hwnd, TCM_SETCURSEL, (WPARAM)index, 0);
    }
    Deliver(dialog, MsgNotify, (uintptr_t)id, NotifyTabSelChange);
}

void SelectListEntry(HWindow dialog, int id, int index) {
    Control* c = ControlOfKind<CtlDropList>(dialog, id);
    // The entry is set quietly, and then the change is reported once, as the user's.
    if (!c || index < 0 || index >= (int)SendMessageW(c->hwnd, CB_GETCOUNT, 0, 0)) return;
    {
        ProgramChange change;
        SendMessageW(c->hwnd, CB_SETCURSEL, (WPARAM)index, 0);
    }
    SendCommand(dialog, id, NotifySelChange);
}

void TypeText(HWindow dialog, int id, const wchar_t* text) {
    Control* c = ControlOfKind<CtlEdit>(dialog, id);
    if (!c) return;
    {
        // What the user types or pastes stops at the box's limit; the
        // window text itself would take any length.
        std::wstring typed = text ? text : L"";
        // For example, a limit of 5 turns "123456" into "12345".
        size_t limit = (size_t)SendMessageW(c->hwnd, EM_GETLIMITTEXT, 0, 0);
        if (typed.size() > limit) typed.resize(limit);
        ProgramChange change;
        SetWindowTextW(c->hwnd, typed.c_str());
        c->editText = WindowText(c->hwnd);
    }
    // The change is reported even when the text came out the same as before.
    SendCommand(dialog, id, NotifyEditChange);
}

// Each character goes to the edit box as WM_CHAR, so the limit holds; they
// follow what the box holds, as on the other systems.
void TypeKeys(HWindow dialog, int id, const wchar_t* text) {
    Control* c = ControlOfKind<CtlEdit>(dialog, id);
    if (!c || !text) return;
    // The caret goes to the end, so the characters are added to what the box holds. No guard is
    // held, so the EN_CHANGE each character causes reaches ControlCommand as the user's.
    SetFocus(c->hwnd);
    int end = GetWindowTextLengthW(c->hwnd);
    SendMessageW(c->hwnd, EM_SETSEL, (WPARAM)end, (LPARAM)end);
    for (const wchar_t* p = text; *p; p++) SendMessageW(c->hwnd, WM_CHAR, (WPARAM)*p, 1);
}

void MoveTrackBar(HWindow dialog, int id, int pos) {
    Control* c = ControlOfKind<CtlTrackBar>(dialog, id);
    if (!c) return;
    SendMessageW(c->hwnd, TBM_SETPOS, TRUE, pos);
    // The track bar clamps the position into its range itself, so the position reported is read
    // back. For example, 150 on a 0..100 bar reports 100.
    SendScroll(dialog, *c, ScrollThumbPosition, (int)SendMessageW(c->hwnd, TBM_GETPOS, 0, 0));
}

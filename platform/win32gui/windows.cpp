// Windows and dialogs inside the device screen as child windows: creation
// from templates, the modal loop, geometry, invalidation, the paint pipeline
// that lets a procedure paint its client area into a canvas at the device
// scale, timers, the keys and the wheel of a dialog, and the menu bar.
#include "platform/win32gui/gui.h"

#include <algorithm>

namespace {

const wchar_t* const FrameClass = L"ZEBFrame";
const wchar_t* const ClientClass = L"ZEBClient";
const wchar_t* const MenuBarClass = L"ZEBMenuBar";

HWindow WindowOf(HWND hwnd) { return hwnd ? (HWindow)GetWindowLongPtrW(hwnd, GWLP_USERDATA) : nullptr; }

void FreeCanvas(HWindow w) {
    if (!w->canvasDc) return;
    SelectObject(w->canvasDc, w->canvasOld);
    DeleteObject(w->canvas);
    DeleteDC(w->canvasDc);
    w->canvasDc = nullptr;
    w->canvas = nullptr;
    w->canvasBits = nullptr;
}

// The canvas pixels of logical rectangle r: the last logical pixel reaches
// to the canvas's edge, which the client's device size sets.
RECT CanvasRect(HWindow w, const RECT& r) {
    auto edge = [](int logical, int logicalSize, int deviceSize) {
        return logical >= logicalSize ? deviceSize : std::min(DeviceEdge(win.scale, logical), deviceSize);
    };
    return RECT{edge(r.left, w->canvasW, w->canvasDeviceW), edge(r.top, w->canvasH, w->canvasDeviceH),
                edge(r.right, w->canvasW, w->canvasDeviceW), edge(r.bottom, w->canvasH, w->canvasDeviceH)};
}

void FillLogical(HWindow w, HRGN region, Color color) {
    DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> data(size);
    if (!size || !GetRegionData(region, size, (RGNDATA*)data.data())) return;
    const RGNDATA* rgn = (const RGNDATA*)data.data();
    const RECT* rects = (const RECT*)rgn->Buffer;
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    for (DWORD i = 0; i < rgn->rdh.nCount; i++) {
        RECT device = CanvasRect(w, rects[i]);
        FillRect(w->canvasDc, &device, brush);
    }
    DeleteObject(brush);
}

// The canvas follows the client's size; a new one is all dirty. Its device
// size is the client window's, which at a fractional scale can be a pixel
// more than the logical size times the scale.
void FitCanvas(HWindow w) {
    int cw = std::max<int>(w->rect.right - w->rect.left - 2 * w->border, 1);
    int ch = std::max<int>(w->rect.bottom - w->rect.top - 2 * w->border, 1);
    int dw = std::max(ScaledSpan(w->rect.left + w->border, cw), 1);
    int dh = std::max(ScaledSpan(w->rect.top + w->border, ch), 1);
    if (w->canvasDc && cw == w->canvasW && ch == w->canvasH && dw == w->canvasDeviceW && dh == w->canvasDeviceH) return;
    FreeCanvas(w);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = dw;
    info.bmiHeader.biHeight = -dh;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    w->canvasDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    w->canvas = CreateDIBSection(w->canvasDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    w->canvasOld = SelectObject(w->canvasDc, w->canvas);
    w->canvasBits = (uint32_t*)bits;
    w->canvasW = cw;
    w->canvasH = ch;
    w->canvasDeviceW = dw;
    w->canvasDeviceH = dh;
    RECT all{0, 0, dw, dh};
    HBRUSH white = CreateSolidBrush(ToColorRef(w->isMain ? WindowBackground : DialogBackground));
    FillRect(w->canvasDc, &all, white);
    DeleteObject(white);
    SetRectRgn(w->dirty, 0, 0, cw, ch);
    SetRectRgn(w->erase, 0, 0, cw, ch);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWindow w = WindowOf(hwnd);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        // The client covers all but the border (the frame clips its children).
        if (w && w->border) FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (ShowBusyCursor()) return TRUE;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWindow w = WindowOf(hwnd);
    if (!w) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawPixelsOf(w, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (w->timers.count((int)wParam) && w->timers[(int)wParam] && !w->ended) {
            if (InBlockedWait()) {
                HoldTimerTick(w, (int)wParam);
                return 0;
            }
            w->timerTicks++;
            Deliver(w, MsgTimer, (uintptr_t)wParam, 0);
        }
        return 0;
    case WM_COMMAND:
        if (lParam) ControlCommand(w, (HWND)lParam, HIWORD(wParam));
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (lParam) ControlScroll(w, (HWND)lParam, LOWORD(wParam), message == WM_VSCROLL);
        return 0;
    case WM_NOTIFY:
        ControlNotify(w, (NMHDR*)lParam);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return ControlColor(w, (HWND)lParam, (HDC)wParam);
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_SETCURSOR:
        if (ShowBusyCursor()) return TRUE;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The menu bar: drop-down buttons whose popups open upwards from the bar.

void OpenPopup(HWindow window, size_t index) {
    if (index >= window->menus.size()) return;
    PlatformMenu* menu = window->menus[index];
    Deliver(window, MsgInitMenuPopup, (uintptr_t)menu, 0);
    RECT r;
    GetWindowRect(window->menuButtons[index], &r);
    SendMessageW(window->menuButtons[index], BM_SETSTATE, TRUE, 0);
    UINT id = (UINT)TrackPopupMenuEx(menu->menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                     r.left, r.top, win.stage, nullptr);
    SendMessageW(window->menuButtons[index], BM_SETSTATE, FALSE, 0);
    if (id != 0 && openWindows.mainWindow == window) Deliver(window, MsgCommand, MakeWParam(id, NotifyClicked), 0);
}

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWindow w = WindowOf(hwnd);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH gray = CreateSolidBrush(RGB(0xDC, 0xDC, 0xDC));
        FillRect((HDC)wParam, &r, gray);
        DeleteObject(gray);
        return 1;
    }
    case WM_COMMAND:
        if (w && HIWORD(wParam) == BN_CLICKED) {
            auto it = std::find(w->menuButtons.begin(), w->menuButtons.end(), (HWND)lParam);
            if (it != w->menuButtons.end()) OpenPopup(w, (size_t)(it - w->menuButtons.begin()));
        }
        return 0;
    case WM_SETCURSOR:
        if (ShowBusyCursor()) return TRUE;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWindow NewWindow(const WindowRecord& record) {
    HWindow window = new PlatformWindow();
    static_cast<WindowRecord&>(*window) = record;
    const DialogTemplate* tpl = record.tpl;
    window->dirty = CreateRectRgn(0, 0, 0, 0);
    window->erase = CreateRectRgn(0, 0, 0, 0);
    window->frame = CreateWindowExW(WS_EX_CONTROLPARENT, FrameClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                                    0, 1, 1, win.screen, nullptr, win.instance, nullptr);
    SetWindowLongPtrW(window->frame, GWLP_USERDATA, (LONG_PTR)window);
    // Without WS_CLIPCHILDREN, as a dialog manager makes dialogs: a group box
    // is transparent inside, and shows the client's own picture there.
    window->client = CreateWindowExW(WS_EX_CONTROLPARENT, ClientClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                     1, 1, window->frame, nullptr, win.instance, nullptr);
    SetWindowLongPtrW(window->client, GWLP_USERDATA, (LONG_PTR)window);
    window->font = MakeFont(ScaledLength(tpl && tpl->fontSize == 10 ? 13 : 11), false);
    return window;
}

// Stacking inside the device: main window, menu bar, dialogs in the order
// they opened.
void RaiseDeviceLayers() {
    for (HWindow d : openWindows.dialogs) SetWindowPos(d->frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

namespace {

void StopTimers(HWindow window) {
    for (auto& t : window->timers) {
        if (t.second) KillTimer(window->client, (UINT_PTR)t.first);
        t.second = false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------

void RegisterPlainClass(const wchar_t* name, WNDPROC proc, HICON icon) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = proc;
    cls.hInstance = win.instance;
    cls.hIcon = icon;
    cls.hIconSm = icon;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = name;
    RegisterClassExW(&cls);
}

bool ShowBusyCursor() {
    if (!BusyCursorShown()) return false;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return true;
}

void RegisterWindowClasses() {
    RegisterPlainClass(FrameClass, FrameProc, nullptr);
    RegisterPlainClass(ClientClass, ClientProc, nullptr);
    RegisterPlainClass(MenuBarClass, MenuBarProc, nullptr);
}

HWindow WindowOfFrame(HWND frame) { return WindowOf(frame); }

// ---------------------------------------------------------------------------
// The dialog manager's hooks

bool CanOpenWindows() { return win.screen != nullptr; }

HWindow NewPlatformWindow(const WindowRecord& record) { return NewWindow(record); }

void ShowOpenWindows() { UpdateTaskBar(); }

void ShowDialogWindow(HWindow dialog, bool focusFirst) {
    ShowWindow(dialog->frame, SW_SHOW);
    RaiseDeviceLayers();
    if (!win.run.active) {
        HWND first = focusFirst ? GetNextDlgTabItem(dialog->client, nullptr, FALSE) : nullptr;
        SetFocus(first ? first : dialog->client);
    }
}

// Not when the queue next runs dry (WM_PAINT comes last).
void PaintNow(HWindow dialog) {
    RedrawWindow(win.screen, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PaintDirtyPart(dialog);
}

void FocusWindow(HWindow window) {
    if (!win.run.active) SetFocus(window->client);
}

void StopTimersOf(HWindow window) { StopTimers(window); }

void HideEndedDialog(HWindow dialog) {
    ShowWindow(dialog->frame, SW_HIDE);
    UpdateTaskBar();
    if (win.stage) PostMessageW(win.stage, WM_NULL, 0, 0);  // wakes the dialog's loop
}

void FreePlatformWindow(HWindow window) {
    DestroyControls(window);
    if (IsWindow(window->frame)) DestroyWindow(window->frame);
    FreeCanvas(window);
    DeleteObject(window->dirty);
    DeleteObject(window->erase);
    if (window->font) DeleteObject(window->font);
    delete window;
    UpdateTaskBar();
    if (win.stage) PostMessageW(win.stage, WM_NULL, 0, 0);
}

// Lets the procedure paint what was invalidated, clipped to that part, after
// clearing to the background where erasing was asked for.
void PaintDirtyPart(HWindow window) {
    FitCanvas(window);
    RECT bounds;
    if (GetRgnBox(window->dirty, &bounds) == NULLREGION) return;
    RECT canvas{0, 0, window->canvasW, window->canvasH};
    IntersectRect(&bounds, &bounds, &canvas);
    if (GetRgnBox(window->erase, &canvas) != NULLREGION) {
        FillLogical(window, window->erase, window->isMain ? WindowBackground : DialogBackground);
    }
    SetRectRgn(window->dirty, 0, 0, 0, 0);
    SetRectRgn(window->erase, 0, 0, 0, 0);
    if (IsRectEmpty(&bounds) || window->ended || window->destroyed) return;
    DrawContext dc{};
    dc.dc = window->canvasDc;
    dc.scale = win.scale;
    dc.paintClip = Rect{bounds.left, bounds.top, bounds.right, bounds.bottom};
    dc.textColor = 0x000000;
    dc.backColor = 0xFFFFFF;
    dc.align = AlignLeft;
    dc.bits = window->canvasBits;
    dc.width = window->canvasDeviceW;
    dc.height = window->canvasDeviceH;
    dc.logicalWidth = window->canvasW;
    dc.logicalHeight = window->canvasH;
    HFont font = CreateFontOfHeight(13, L"MS Shell Dlg");
    UseFont(&dc, font);
    Deliver(window, MsgPaint, 0, (intptr_t)&dc);
    UseFont(&dc, nullptr);
    DestroyFont(font);
    GdiFlush();
}

void DrawPixelsOf(HWindow window, HDC target) {
    if (!InBlockedWait()) PaintDirtyPart(window);
    FitCanvas(window);
    BitBlt(target, 0, 0, window->canvasDeviceW, window->canvasDeviceH, window->canvasDc, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// Main window

void ShowMainWindow(HWindow window) {
    if (!window) return;
    ShowWindow(window->frame, SW_SHOW);
    RaiseDeviceLayers();
    UpdateTaskBar();
    ShowDeviceScreen();
    ::InvalidateRect(window->client, nullptr, FALSE);
}

bool CreateMenuBar(HWindow window, const MenuTemplate* menu) {
    if (!window || !window->isMain || !menu || window->menuBar) return false;
    HWND bar = CreateWindowExW(0, MenuBarClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                               Scaled(DeviceHeight - MenuBarHeight), Scaled(DeviceWidth),
                               ScaledSpan(DeviceHeight - MenuBarHeight, MenuBarHeight),
                               win.screen, nullptr, win.instance, nullptr);
    if (!bar) return false;
    SetWindowLongPtrW(bar, GWLP_USERDATA, (LONG_PTR)window);
    HDC dc = GetDC(bar);
    HGDIOBJ old = SelectObject(dc, window->font);
    int x = 2;
    for (int i = 0; i < menu->popupCount; i++) {
        const MenuPopupTemplate& p = menu->popups[i];
        PlatformMenu* popup = new PlatformMenu();
        popup->owner = window;
        popup->menu = CreatePopupMenu();
        for (int k = 0; k < p.itemCount; k++) {
            const MenuItemTemplate& item = p.items[k];
            if (item.id == 0 || !item.text) {
                AppendMenuW(popup->menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            // Drawn by the stage (DrawMenuItem), in ZEB's font at the device
            // scale rather than the desktop's menu font.
            AppendMenuW(popup->menu, MF_OWNERDRAW, (UINT_PTR)item.id, item.text);
            popup->items.push_back({item.id, true});
        }
        window->menus.push_back(popup);
        SIZE size{};
        GetTextExtentPoint32W(dc, p.title, (int)wcslen(p.title), &size);
        int width = Unscaled(size.cx) + 14;
        HWND button = CreateWindowExW(0, L"BUTTON", p.title, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_PUSHBUTTON | BS_FLAT, Scaled(x),
                                      Scaled(2), ScaledSpan(x, width), ScaledSpan(2, MenuBarHeight - 4), bar, nullptr,
                                      win.instance, nullptr);
        SendMessageW(button, WM_SETFONT, (WPARAM)window->font, FALSE);
        window->menuButtons.push_back(button);
        x += width + 2;
    }
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
    window->menuBar = bar;
    return true;
}

void DestroyMenuBar(HWindow window) {
    if (!window || !window->menuBar) return;
    if (IsWindow(window->menuBar)) DestroyWindow(window->menuBar);
    window->menuBar = nullptr;
    window->menuButtons.clear();
    for (PlatformMenu* m : window->menus) {
        DestroyMenu(m->menu);
        delete m;
    }
    window->menus.clear();
}

void ShowMenuItemEnabled(HMenu menu, int id, bool enabled) {
    ::EnableMenuItem(menu->menu, (UINT)id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

int MenuBarHeightOf(HWindow window) { return window && window->menuBar ? MenuBarHeight : 0; }

// ---------------------------------------------------------------------------
// Geometry and redraw

Rect GetWindowRect(HWindow window) {
    if (!window) return Rect{0, 0, 0, 0};
    return Rect{window->rect.left, window->rect.top, window->rect.right, window->rect.bottom};
}

void MoveWindow(HWindow window, int x, int y, int width, int height, bool repaint) {
    if (!window) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    window->rect = RECT{x, y, x + width, y + height};
    int b = window->border;
    // Edges where the device's own lie, so that windows side by side meet
    // at any scale.
    ::MoveWindow(window->frame, Scaled(x), Scaled(y), ScaledSpan(x, width), ScaledSpan(y, height), repaint);
    ::MoveWindow(window->client, ScaledSpan(x, b), ScaledSpan(y, b), ScaledSpan(x + b, std::max(width - 2 * b, 0)),
                 ScaledSpan(y + b, std::max(height - 2 * b, 0)), repaint);
    FitCanvas(window);
}

Rect GetClientRect(HWindow window) {
    if (!window) return Rect{0, 0, 0, 0};
    int b = window->border;
    return Rect{0, 0, std::max<int>(window->rect.right - window->rect.left - 2 * b, 0),
                std::max<int>(window->rect.bottom - window->rect.top - 2 * b, 0)};
}

void InvalidateRect(HWindow window, const Rect* rect, bool erase) {
    if (!window) return;
    Rect client = GetClientRect(window);
    Rect asked = rect ? *rect : client;
    window->invalidated.push_back(asked);
    RECT r{std::max(asked.left, client.left), std::max(asked.top, client.top), std::min(asked.right, client.right),
           std::min(asked.bottom, client.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(window->dirty, window->dirty, part, RGN_OR);
    if (erase) CombineRgn(window->erase, window->erase, part, RGN_OR);
    DeleteObject(part);
    RECT device = CanvasRect(window, r);
    RedrawWindow(window->client, &device, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    AskStaticColors(window, Rect{r.left, r.top, r.right, r.bottom});
}

void InvalidateWindow(HWindow window, bool frame) {
    if (!window) return;
    InvalidateRect(window, nullptr, true);
    if (frame) ::InvalidateRect(window->frame, nullptr, FALSE);
}

void RedrawControlNow(HWindow dialog, int id) {
    if (!dialog) return;
    if (id == 0) {
        // The canvas first: a window not on the desktop (a scripted run's)
        // gets no WM_PAINT, and its picture must not lag behind.
        if (!InBlockedWait()) PaintDirtyPart(dialog);
        RedrawWindow(dialog->client, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return;
    }
    Control* c = FindControl(dialog, id);
    if (c) RedrawWindow(c->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

// ---------------------------------------------------------------------------
// Modal dialogs

void MakeDialogFullScreen(HWindow dialog) {
    if (!dialog || dialog->isMain) return;
    dialog->border = 0;
    dialog->fullScreen = true;
    MoveWindow(dialog, 0, TaskBarHeight, DeviceWidth, DeviceHeight - TaskBarHeight - MenuBarHeight, false);
    ::InvalidateRect(dialog->frame, nullptr, FALSE);
    UpdateTaskBar();
}

// ---------------------------------------------------------------------------
// Input: only the topmost dialog (and the Done button when it has one) takes
// input inside the device; windows below stay inactive without being grayed.

bool TakesInput(HWND hwnd) {
    HWindow top = TopmostWindow();
    if (!top || top->isMain || !win.screen) return true;
    if (hwnd != win.screen && !IsChild(win.screen, hwnd)) return true;  // not part of the device
    if (hwnd == top->frame || IsChild(top->frame, hwnd)) return true;
    return top->fullScreen && hwnd == win.done;
}

// Escape, Return and the scroll keys of the topmost dialog, where they are
// its own.
bool HandleDialogKey(MSG* msg) {
    HWindow top = TopmostWindow();
    if (!top || top->isMain || top->ended) return false;
    if (!(msg->hwnd == top->frame || IsChild(top->frame, msg->hwnd))) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    TestKey key = KeyEscape;
    switch (msg->wParam) {
    case VK_ESCAPE: key = KeyEscape; break;
    case VK_RETURN: key = KeyReturn; break;
    case VK_UP: key = KeyUp; break;
    case VK_DOWN: key = KeyDown; break;
    case VK_PRIOR: key = KeyPageUp; break;
    case VK_NEXT: key = KeyPageDown; break;
    case VK_HOME: key = KeyHome; break;
    case VK_END: key = KeyEnd; break;
    case VK_LEFT: key = KeyLeft; break;
    case VK_RIGHT: key = KeyRight; break;
    default: return false;
    }
    // A drop-down list that is open takes its Return and Escape itself.
    HWND focus = GetFocus();
    Control* c = ControlOfHandle(top, focus);
    if ((key == KeyEscape || key == KeyReturn) && c && c->kind == CtlDropList &&
        SendMessageW(focus, CB_GETDROPPEDSTATE, 0, 0)) {
        return false;
    }
    return DialogKey(top, key);
}

// Bars, track bars, lists and the tab strip keep the wheel to themselves;
// the body of a tab control lies behind the controls drawn over it. Found
// by the controls' places rather than by the desktop's windows, which a
// device screen that is not shown has none of.
namespace {
bool KeepsWheel(HWindow dialog, POINT at) {
    for (const Control& c : dialog->controls) {
        bool keeps = c.kind == CtlHScrollBar || c.kind == CtlVScrollBar || c.kind == CtlTrackBar ||
                     c.kind == CtlDropList || c.kind == CtlTab;
        if (!keeps || !(GetWindowLongW(c.hwnd, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r;
        GetWindowRect(c.hwnd, &r);
        MapWindowPoints(HWND_DESKTOP, dialog->client, (POINT*)&r, 2);
        if (c.kind == CtlTab) {
            RECT item{};
            r.bottom = SendMessageW(c.hwnd, TCM_GETITEMRECT, 0, (LPARAM)&item) ? r.top + item.bottom : r.top;
        }
        if (PtInRect(&r, at)) return true;
    }
    return false;
}
}  // namespace

// One line per whole notch; Shift, or a sideways turn, works the other bar.
bool HandleWheel(MSG* msg) {
    HWindow top = TopmostWindow();
    if (!top || top->isMain || top->ended || top->keyBar == 0) return false;
    POINT at{(short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam)};
    ScreenToClient(top->client, &at);
    RECT client;
    ::GetClientRect(top->client, &client);
    if (!PtInRect(&client, at) || KeepsWheel(top, at)) return false;
    bool other = (GET_KEYSTATE_WPARAM(msg->wParam) & MK_SHIFT) != 0;
    StepBarByWheel(top, other ? top->otherBar : top->keyBar, &top->wheelRest, GET_WHEEL_DELTA_WPARAM(msg->wParam),
                   ScrollBarByUser);
    return true;
}

// ---------------------------------------------------------------------------
// Timers: Windows posts a tick only when none is waiting, so a tick that came
// due while the loop was busy arrives once; one that falls due while the link
// blocks is held for the end of the wait.

void StartTimer(HWindow window, int id, int periodMs) {
    if (!window || window->destroyed) return;
    SetTimer(window->client, (UINT_PTR)id, (UINT)std::max(periodMs, USER_TIMER_MINIMUM), nullptr);
    window->timers[id] = true;
}

void StopTimer(HWindow window, int id) {
    if (!window) return;
    auto it = window->timers.find(id);
    if (it == window->timers.end() || !it->second) return;
    KillTimer(window->client, (UINT_PTR)id);
    it->second = false;
}

bool TimerRunning(HWindow window, int id) {
    if (!window) return false;
    auto it = window->timers.find(id);
    return it != window->timers.end() && it->second;
}

// ---------------------------------------------------------------------------
// The records as the code that every backend shares reads them

WindowRecord* RecordOf(HWindow window) { return window; }
MenuRecord* RecordOf(HMenu menu) { return menu; }

// ---------------------------------------------------------------------------
// The popup menus' items: the text lives in the template, which outlives the
// menu.

namespace {
enum : int { MenuItemPadX = 12, MenuItemPadY = 4 };

HFONT MenuFont() { return openWindows.mainWindow ? openWindows.mainWindow->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }
}  // namespace

bool MeasureMenuItem(MEASUREITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU || !item->itemData) return false;
    const wchar_t* text = (const wchar_t*)item->itemData;
    HDC dc = GetDC(win.stage);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, text, (int)wcslen(text), &size);
    TEXTMETRICW m{};
    GetTextMetricsW(dc, &m);
    SelectObject(dc, old);
    ReleaseDC(win.stage, dc);
    item->itemWidth = (UINT)(size.cx + Scaled(2 * MenuItemPadX));
    item->itemHeight = (UINT)(m.tmHeight + Scaled(2 * MenuItemPadY));
    return true;
}

bool DrawMenuItem(const DRAWITEMSTRUCT* item) {
    if (item->CtlType != ODT_MENU || !item->itemData) return false;
    const wchar_t* text = (const wchar_t*)item->itemData;
    bool selected = (item->itemState & ODS_SELECTED) != 0, grayed = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected && !grayed ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    HGDIOBJ old = SelectObject(item->hDC, MenuFont());
    RECT r = item->rcItem;
    r.left += Scaled(MenuItemPadX);
    DrawTextW(item->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item->hDC, old);
    return true;
}

// Message boxes through MessageBoxW, the open and save dialogs of the system
// at the desktop's size, the error beep, the pictures of the device (PNG
// through the Windows Imaging Component) and the seams that answer boxes and
// dialogs in advance for tests and scripted runs.
#include "platform/scripted_ui.h"
#include "platform/system.h"
#include "platform/win32gui/gui.h"

#include <commdlg.h>
#include <shlobj.h>
#include <knownfolders.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

// The user's Documents folder; empty when the system knows none.
std::wstring DocumentsFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// "Name (*.x)\0*.x\0...\0\0" as the system's dialogs take it.
std::wstring FilterString(const FileDialogSpec* spec) {
    std::wstring s;
    for (int i = 0; spec && i < spec->filterCount; i++) {
        std::wstring name = spec->filters[i].name ? spec->filters[i].name : L"";
        std::wstring pattern = spec->filters[i].pattern ? spec->filters[i].pattern : L"*.*";
        if (name.find(L'(') == std::wstring::npos) name += L" (" + pattern + L")";
        s += name;
        s += L'\0';
        s += pattern;
        s += L'\0';
    }
    s += L'\0';
    return s;
}

}  // namespace

// Without a folder of its own the dialog starts in the user's documents:
// the current folder is the Start-menu entry's, the program's own folder,
// where a user may not write.
std::wstring DefaultFileDialogFolder() {
    std::wstring documents = DocumentsFolder();
    if (!documents.empty() && GetFileAttributesW(documents.c_str()) != INVALID_FILE_ATTRIBUTES) return documents;
    return WideOf(CurrentFolder());
}

// The system's dialog, owned by the device screen; the chosen file type
// decides the extension of a name typed without one.
bool ShowFileDialog(FileDialogSpec* spec, bool save, const std::wstring& folder, std::wstring* path, int* filterIndex) {
    std::wstring filters = FilterString(spec);
    std::vector<wchar_t> name(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = win.stage;
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = (DWORD)name.size();
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = spec && spec->title ? spec->title : nullptr;
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (save) ofn.Flags |= OFN_OVERWRITEPROMPT;
    std::wstring ext = FileTypeExtension(spec, 0);
    // lpstrDefExt makes the dialog add the chosen type's extension itself,
    // so that its overwrite question asks about the right name.
    if (save && !ext.empty()) ofn.lpstrDefExt = ext.c_str();
    BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    if (!chosen) return false;
    *path = name.data();
    *filterIndex = ofn.nFilterIndex > 0 ? (int)ofn.nFilterIndex - 1 : 0;
    return true;
}

namespace {

// ---------------------------------------------------------------------------
// Pictures

IWICImagingFactory* Imaging() {
    static IWICImagingFactory* factory = nullptr;
    if (!factory) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    }
    return factory;
}

template <class T>
void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

const wchar_t* const FrameClassName = L"ZEBFrame";
const wchar_t* const ClientClassName = L"ZEBClient";

bool IsClass(HWND hwnd, const wchar_t* name) {
    wchar_t cls[32] = {0};
    GetClassNameW(hwnd, cls, 32);
    return _wcsicmp(cls, name) == 0;
}

// Wine prints no scroll bar: it is drawn here as the control shows it.
void PrintScrollBar(HWND hwnd, HDC dc, int w, int h) {
    bool vertical = (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    RECT all{0, 0, w, h};
    FillRect(dc, &all, GetSysColorBrush(COLOR_SCROLLBAR));
    int arrow = vertical ? std::min(w, h / 2) : std::min(h, w / 2);
    RECT first = vertical ? RECT{0, 0, w, arrow} : RECT{0, 0, arrow, h};
    RECT last = vertical ? RECT{0, h - arrow, w, h} : RECT{w - arrow, 0, w, h};
    DrawFrameControl(dc, &first, DFC_SCROLL, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &last, DFC_SCROLL, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    if (!GetScrollInfo(hwnd, SB_CTL, &info) || info.nMax <= info.nMin) return;
    int track = (vertical ? h : w) - 2 * arrow, thumb = std::max(arrow, 8);
    if (track <= thumb) return;
    int at = arrow + (int)((long long)(track - thumb) * (info.nPos - info.nMin) / (info.nMax - info.nMin));
    RECT box = vertical ? RECT{0, at, w, at + thumb} : RECT{at, 0, at + thumb, h};
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
}

// A window's own picture, drawn into a DC of its own at origin 0: the
// system's controls clip to their client rectangle in device coordinates
// (under Wine too), so a moved viewport would cut them off. What lies under
// the window is copied in first, for the parts a control leaves alone (the
// inside of a group box).
void PrintOne(HWND hwnd, HDC picture, int x, int y, int w, int h) {
    HDC dc = CreateCompatibleDC(picture);
    HBITMAP bitmap = CreateCompatibleBitmap(picture, w, h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, picture, x, y, SRCCOPY);
    HWindow zeb = (IsClass(hwnd, ClientClassName) || IsClass(hwnd, FrameClassName)) ? WindowOfFrame(hwnd) : nullptr;
    if (zeb && IsClass(hwnd, ClientClassName)) {
        DrawPixelsOf(zeb, dc);
    } else if (hwnd == win.screen) {
        SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
    } else if (zeb) {
        // The client, printed over it, leaves the border.
        RECT all{0, 0, w, h};
        if (zeb->border) ::FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    } else if (IsClass(hwnd, L"ScrollBar")) {
        PrintScrollBar(hwnd, dc, w, h);
    } else {
        SendMessageW(hwnd, WM_PRINT, (WPARAM)dc, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    }
    BitBlt(picture, x, y, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Draws a window and its children into the picture as the user sees them,
// whether the device is on the desktop or not (a scripted run shows none):
// ZEB's own windows from their canvas, the controls through WM_PRINT.
void PrintTree(HWND hwnd, HDC dc, int x, int y) {
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    PrintOne(hwnd, dc, x, y, r.right - r.left, r.bottom - r.top);
    // Children from the bottom of the stack to its top.
    std::vector<HWND> children;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        RECT cr;
        GetWindowRect(*it, &cr);
        PrintTree(*it, dc, x + cr.left - r.left, y + cr.top - r.top);
    }
}

// The device screen (or one window of it) in device pixels, 0x00RRGGBB.
std::vector<uint32_t> Capture(HWND hwnd, int* width, int* height) {
    RECT r;
    GetClientRect(hwnd, &r);
    int w = std::max<int>(r.right, 1), h = std::max<int>(r.bottom, 1);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    ::FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    PrintTree(hwnd, dc, 0, 0);
    GdiFlush();
    std::vector<uint32_t> pixels((const uint32_t*)bits, (const uint32_t*)bits + (size_t)w * h);
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    *width = w;
    *height = h;
    return pixels;
}

// Every block of device pixels to one logical pixel: the block's first.
std::vector<uint32_t> ToLogical(const std::vector<uint32_t>& pixels, int* width, int* height) {
    int w = (int)std::floor(*width / win.scale + 1e-6), h = (int)std::floor(*height / win.scale + 1e-6);
    std::vector<uint32_t> out((size_t)w * h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) out[(size_t)y * w + x] = pixels[(size_t)Scaled(y) * *width + Scaled(x)];
    }
    *width = w;
    *height = h;
    return out;
}

}  // namespace

bool DecodePng(const void* data, size_t size, std::vector<uint32_t>* pixels, int* width, int* height) {
    IWICImagingFactory* factory = Imaging();
    if (!factory) return false;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromMemory((BYTE*)data, (DWORD)size)) &&
              SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                              WICBitmapPaletteTypeCustom));
    UINT w = 0, h = 0;
    if (ok) ok = SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0;
    if (ok) {
        pixels->assign((size_t)w * h, 0);
        ok = SUCCEEDED(converter->CopyPixels(nullptr, w * 4, w * h * 4, (BYTE*)pixels->data()));
        for (uint32_t& p : *pixels) p &= 0xFFFFFFu;
        *width = (int)w;
        *height = (int)h;
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(stream);
    return ok;
}

bool SavePng(const wchar_t* path, const uint32_t* pixels, int width, int height) {
    IWICImagingFactory* factory = Imaging();
    if (!factory || width <= 0 || height <= 0) return false;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(path, GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize((UINT)width, (UINT)height)) && SUCCEEDED(frame->SetPixelFormat(&format));
    if (ok && format != GUID_WICPixelFormat32bppBGR) {
        // The encoder wants 24 bits: the rows are packed anew.
        std::vector<BYTE> rows((size_t)width * height * 3);
        for (size_t i = 0; i < (size_t)width * height; i++) {
            rows[i * 3] = (BYTE)pixels[i];
            rows[i * 3 + 1] = (BYTE)(pixels[i] >> 8);
            rows[i * 3 + 2] = (BYTE)(pixels[i] >> 16);
        }
        ok = SUCCEEDED(frame->WritePixels((UINT)height, (UINT)width * 3, (UINT)rows.size(), rows.data()));
    } else if (ok) {
        ok = SUCCEEDED(frame->WritePixels((UINT)height, (UINT)width * 4, (UINT)width * height * 4, (BYTE*)pixels));
    }
    ok = ok && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    Release(frame);
    Release(encoder);
    Release(stream);
    return ok;
}

bool SaveDeviceScreenPng(const char* path, int scale) {
    if (!path || scale < 1 || !win.screen) return false;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = Capture(win.screen, &w, &h);
    if (scale != win.scale) {
        pixels = ToLogical(pixels, &w, &h);
        std::vector<uint32_t> big((size_t)w * scale * h * scale);
        for (int y = 0; y < h * scale; y++) {
            for (int x = 0; x < w * scale; x++) big[(size_t)y * w * scale + x] = pixels[(size_t)(y / scale) * w + x / scale];
        }
        pixels.swap(big);
        w *= scale;
        h *= scale;
    }
    return SavePng(WideFromUtf8(path).c_str(), pixels.data(), w, h);
}

std::vector<uint32_t> RenderWindowPixels(HWindow window, int* width, int* height) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = Capture(window ? window->frame : win.screen, &w, &h);
    pixels = ToLogical(pixels, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

std::vector<uint32_t> PaintClientPixels(HWindow window, int* width, int* height) {
    std::vector<uint32_t> pixels;
    if (!window) return pixels;
    Rect client = GetClientRect(window);
    InvalidateRect(window, &client, true);
    TakeInvalidatedRects(window).pop_back();
    PaintDirtyPart(window);
    int w = window->canvasDeviceW, h = window->canvasDeviceH;
    pixels.assign(window->canvasBits, window->canvasBits + (size_t)w * h);
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    pixels = ToLogical(pixels, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

// ---------------------------------------------------------------------------

namespace {

HHOOK boxHook = nullptr;
bool centreBox = false;
bool leaveBox = false;
BoxExit boxExit = BoxExitOtherwise;
HWND boxToLeave = nullptr;

// A test standing in for the user leaves the box as asked, from inside the
// box's own loop: a button's command, the keys and the close request through
// the dialog manager as the desktop would deliver them, or an end with none.
void CALLBACK LeaveBox(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = boxToLeave;
    boxToLeave = nullptr;
    if (!box || !IsWindow(box)) return;
    switch (boxExit) {
    case BoxExitYes:
    case BoxExitNo: {
        int button = boxExit == BoxExitYes ? IDYES : IDNO;
        if (!GetDlgItem(box, button)) button = IDOK;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(box, button));
        break;
    }
    case BoxExitEscape:
        PostMessageW(GetFocus() && IsChild(box, GetFocus()) ? GetFocus() : box, WM_KEYDOWN, VK_ESCAPE, 1);
        break;
    case BoxExitCloseButton: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case BoxExitOtherwise: EndDialog(box, 0); break;
    }
}

// A message box comes up in the middle of the screen; it is moved over the
// device screen, as the file dialogs and the boxes of the Linux build sit
// over ZEB, and kept inside the work area of the device's monitor.
void CentreOverDevice(HWND box) {
    RECT device, r;
    GetWindowRect(win.screen ? win.screen : win.stage, &device);
    GetWindowRect(box, &r);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(win.stage, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (device.left + device.right - w) / 2, y = (device.top + device.bottom - h) / 2;
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK OnBoxActivated(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = (HWND)wParam;
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
        if (centreBox) CentreOverDevice(box);
        if (leaveBox) {
            boxToLeave = box;
            SetTimer(nullptr, 0, 10, LeaveBox);
        }
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style) {
    int answer = 0;
    if (TakeScriptedBoxAnswer(owner, caption, text, style, &answer)) return answer;
    UINT flags = MB_SETFOREGROUND | MB_APPLMODAL;
    flags |= (style & 0xF) == BoxYesNo ? MB_YESNO : MB_OK;
    if ((style & 0xF0) == BoxIconStop) flags |= MB_ICONSTOP;
    if ((style & 0xF0) == BoxIconExclamation) flags |= MB_ICONEXCLAMATION;
    centreBox = win.stage && IsWindowVisible(win.stage);
    leaveBox = TakeBoxExit(&boxExit);
    if ((centreBox || leaveBox) && !boxHook) {
        boxHook = SetWindowsHookExW(WH_CBT, OnBoxActivated, nullptr, GetCurrentThreadId());
    }
    int result = MessageBoxW(win.stage, text ? text : L"", caption ? caption : L"", flags);
    if (boxHook) {
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
    }
    // Escape and the close button end a question box as Cancel under some
    // systems, and a box that could not be shown ends with 0: only Yes is Yes.
    return AnswerOfBoxLeft(style, result == IDYES);
}

void ErrorBeep() {
    CountErrorBeep();
    MessageBeep(MB_ICONHAND);
}


// ---------------------------------------------------------------------------
// Real key, wheel and close events

void PressKey(HWindow window, TestKey key) {
    if (!window) return;
    static const UINT keys[] = {VK_ESCAPE, VK_RETURN, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
    HWND focus = GetFocus();
    HWND target = focus && (focus == window->frame || IsChild(window->frame, focus)) ? focus : window->client;
    MSG msg{target, WM_KEYDOWN, keys[key], 1, 0, {0, 0}};
    if (!HandleDialogKey(&msg)) SendMessageW(target, WM_KEYDOWN, keys[key], 1);
    SendMessageW(target, WM_KEYUP, keys[key], 0xC0000001);
}

void TurnWheel(HWindow window, int x, int y, int eighths, bool shift) {
    if (!window) return;
    POINT at{Scaled(x), Scaled(y)};
    ClientToScreen(window->client, &at);
    MSG msg{window->client, WM_MOUSEWHEEL, MAKEWPARAM(shift ? MK_SHIFT : 0, (short)eighths), MAKELPARAM(at.x, at.y), 0,
            at};
    HandleWheel(&msg);
}

void ClickCloseButton() {
    if (win.stage) SendMessageW(win.stage, WM_CLOSE, 0, 0);
}

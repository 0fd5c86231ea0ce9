// Records shared by the Qt side of the platform layer: the device screen, the
// windows with their controls, and the helpers the platform files call among
// themselves. Only platform/*.cpp include this header; the core never sees Qt.
#pragma once

#include "platform/dialog_units.h"
#include "platform/draw_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/dialog_manager.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

// How the program runs, as SetProgramRun gave it.
struct ScriptedRun {
    bool active;     // no screen: the app runs its script and pictures the device
    int scale;       // default 1 in a scripted run, 2 otherwise
    bool noWindows;  // a tool that only draws (zeb-cli)
};

void BringToFront(HWindow window);

class QApplication;
class QFileDialog;
class QEventLoop;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTimer;

// One control of a dialog, made from its template entry.
struct Control : ControlRecord {
    QWidget* widget;
    QRect box;           // the template's rectangle in client pixels
};

// The client area of a window: it shows what the procedure painted, with the
// controls as its children on top.
class ClientWidget : public QWidget {
public:
    ClientWidget(HWindow window, QWidget* parent);
    HWindow window;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

struct PlatformMenu : MenuRecord {
    QMenu* menu = nullptr;
    std::vector<std::pair<int, QAction*>> actions;  // id, action (separators left out)
};

struct PlatformWindow : WindowRecord {
    QWidget* frame = nullptr;     // its geometry is the window rectangle (device px)
    ClientWidget* client = nullptr;  // child of frame at (border, border)
    std::vector<Control> controls;
    QEventLoop* loop = nullptr;   // the nested loop while RunDialog waits
    QImage canvas;                // client pixels as the procedure painted them
    QRegion dirty;                // still to be painted by MsgPaint
    QRegion erase;                // part of dirty to clear to the background first
    std::map<int, QTimer*> timers;
    QWidget* menuBar = nullptr;   // main window only
};

struct DrawContext : DrawingState {
    QImage* image;         // nullptr for the colour question of a static control
    qreal ratio;           // the image's pixels per logical pixel; 0 counts as 1
    QImage* ownImage;      // a picture's own image (BeginPicture), freed with it
    QFont font;
};

struct PlatformState {
    QApplication* app;
    QObject* inputFilter;      // keeps windows under a modal dialog inactive
    QWidget* screen;           // the device screen, a top-level widget
    QWidget* taskBar;
    QLabel* caption;
    QPushButton* done;
    QString fontFamily;        // the shipped Liberation Sans
    ScriptedRun run;
    bool scaleGiven;           // the run asked for its scale: not fitted to the screen
    double screenScale;        // the device's scale on the screen, fractions allowed
    ScaleRule scaleRule;       // the program's choice of it by the screen
    bool fullScreen;           // --fullscreen: the device centred on a black full screen
    bool externalDialog;       // a file dialog's process is open: the device takes no input
    // The scale settings of the environment ZEB was started with (name, value
    // or none), given back to the file dialog's process.
    std::vector<std::pair<std::string, std::optional<std::string>>> userScaleEnvironment;
};
extern PlatformState platform;


// app.cpp
QWidget* DeviceScreen();
void ShowDeviceScreenOnTop();
void UpdateTaskBar();
void RaiseDeviceLayers();
void LoadQtTranslations();  // Qt's own texts in German, whatever the system's language

// boxes.cpp
int RunFileDialogProcess(int argc, char** argv);  // ZEB started as a file dialog
// The framing of the dialog process's request and answer: each item ended by
// a zero byte, so that any file name comes through whole.
QByteArray JoinDialogItems(const QList<QByteArray>& items);
QList<QByteArray> SplitDialogItems(const QByteArray& bytes);
// The bytes of the name on the disk of a path as Qt shows it.
QByteArray NameOnDisk(const QString& path);
// The open or save dialog as the user gets it: its file list in German, its
// columns not cut, its size hint wide enough for them.
QFileDialog* NewFileDialog(const QString& title, bool save, const QStringList& filters, const QStringList& extensions,
                           const QString& folder);
// Never larger than the screen's free area, its frame included, and inside it.
void FitFileDialog(QWidget* dialog, const QRect& area);

// windows.cpp
HWindow NewWindow(WindowProc proc, bool isMain, const DialogTemplate* tpl, HWindow parent);
void PaintDirtyPart(HWindow window);
QFont DialogFont(int size);
QColor ToQColor(Color color);
// A frame just inside `r`: at a whole scale the thin line of one device
// pixel; at a fractional one four filled strips of a logical pixel, each one
// device pixel or more, where a 1-pixel pen may fall between the device
// pixels or under the fill beside it.
void FrameRect(QPainter& p, const QRect& r, const QColor& color);
Color FromQColor(const QColor& color);

// blocked_wait.cpp
void InstallBlockedWaitHook();

// instance.cpp
void StopListening();  // closes the single-instance endpoint and removes it
QString ListeningEndpoint();  // where this run answers other starts; empty: nowhere

// controls.cpp
Control* FindControl(HWindow dialog, int id);
void TapControlWidget(HWindow dialog, Control* control);

// scroll_keys.cpp
bool HandleScrollInput(HWindow dialog, QWidget* target, QEvent* event);
std::wstring ControlDumpText(const Control& control);

// Text conversion between the core's wide strings and Qt.
QString FromWide(const wchar_t* text);
int CopyToWide(const QString& text, wchar_t* buffer, int capacity);

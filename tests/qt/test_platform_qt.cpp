// The Qt backend beside the conformance suite (tests/test_platform.cpp): its
// widgets worked through their Qt signals and events, the pixels Qt renders,
// the window while the link blocks, the file dialogs' folder and Qt's own
// texts, the menu bar's buttons and the task bar, single instance and the
// scripted run of the app.
#include "platform/platform.h"
#include "platform/qt/internal.h"
#include "platform/testing.h"
#include "files/files.h"
#include "link/dialogs.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "tests/support/file_text.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QImage>
#include <QLabel>
#include <QLocalSocket>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// Scroll and track bars worked through Qt's sliders, and what the controls show

QAbstractSlider* Slider(HWindow dialog, int id) { return static_cast<QAbstractSlider*>(FindControl(dialog, id)->widget); }

TEST_F(PlatformTest, ScrollBarShowsOnlyWhatTheProcedureSets) {
    BarSetRange(dialog, IdHScroll, 0, 100, false);
    BarSetPos(dialog, IdHScroll, 10, true);
    QAbstractSlider* bar = Slider(dialog, IdHScroll);
    messages.clear();

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Only().kind, MsgHScroll);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollLineDown, 10));
    EXPECT_EQ(Only().lParam, IdHScroll);
    EXPECT_EQ(BarPos(dialog, IdHScroll), 10);  // the procedure did not move it
    EXPECT_EQ(bar->value(), 10);

    messages.clear();
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(LowWord(Only().wParam), ScrollPageUp);
    EXPECT_EQ(bar->value(), 10);

    procMovesBars = true;
    messages.clear();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(BarPos(dialog, IdHScroll), 11);
    EXPECT_EQ(bar->value(), 11);

    // Dragging the thumb: tracking while it moves, its position when released.
    messages.clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(60);
    bar->setSliderDown(false);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front().wParam, MakeWParam(ScrollThumbTrack, 60));
    EXPECT_EQ(messages.back().wParam, MakeWParam(ScrollThumbPosition, 60));
    EXPECT_EQ(BarPos(dialog, IdHScroll), 60);
    EXPECT_EQ(bar->value(), 60);
}

TEST_F(PlatformTest, AnEmptyRangeStillLetsTheArrowsSpeak) {
    messages.clear();
    Slider(dialog, IdHScroll)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollLineUp, 0));
}

TEST_F(PlatformTest, TrackBarKeepsTheUsersPosition) {
    BarSetRange(dialog, IdTrack, 0, 2, false);
    TrackSetTickFrequency(dialog, IdTrack, 1);
    BarSetPos(dialog, IdTrack, 0, true);
    messages.clear();
    int seenByProc = -1;
    static int* seen;
    seen = &seenByProc;
    dialog->proc = [](HWindow d, MessageKind kind, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (kind == MsgHScroll) *seen = BarPos(d, (int)lParam);
        return RecordingProc(d, kind, wParam, lParam);
    };
    Slider(dialog, IdTrack)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Only().kind, MsgHScroll);
    EXPECT_EQ(Only().lParam, IdTrack);
    EXPECT_EQ(LowWord(Only().wParam), ScrollLineDown);
    EXPECT_EQ(seenByProc, 1);
    EXPECT_EQ(BarPos(dialog, IdTrack), 1);

}

TEST_F(PlatformTest, StaticColoursShowInsideTheBorder) {
    HBrush blue = CreateBrush(MakeColor(0, 0, 255));
    std::swap(blue, cellBrush);
    InvalidateWindow(dialog, true);
    // The cell shows it: inside its one-pixel border.
    int w = 0, h = 0;
    std::vector<uint32_t> px = RenderWindowPixels(dialog, &w, &h);
    Rect cell = ControlRect(dialog, IdCell);
    EXPECT_EQ(px[(size_t)(cell.top + 1 + 1) * w + cell.left + 1 + 2], MakeColor(0, 0, 255));
    EXPECT_EQ(px[(size_t)(cell.top + 1) * w + cell.left + 1], 0u);  // border, one pixel in from the frame
    DestroyBrush(blue);
}

// At each fractional scale ZEB offers, whether the control starts on a whole
// device pixel or between two, its frame is whole on all four sides and
// meets the colour inside it without a gap. (Whole scales keep their thin
// line of one device pixel, as the pictures have it.)
TEST_F(PlatformTest, FramesStayWholeAtFractionalScales) {
    HBrush blue = CreateBrush(MakeColor(0, 0, 255));
    std::swap(blue, cellBrush);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), inside = qRgb(0, 0, 255);
    for (qreal ratio : {1.25, 1.5, 1.75}) {
        for (int offset : {0, 1}) {
            for (int id : {IdCell, IdStatus}) {
                SCOPED_TRACE(testing::Message() << "scale " << ratio << ", offset " << offset << ", control " << id);
                QWidget* widget = FindControl(dialog, id)->widget;
                QSize size = widget->size();
                QImage image((int)std::ceil((size.width() + 2) * ratio), (int)std::ceil((size.height() + 2) * ratio),
                             QImage::Format_RGB32);
                image.setDevicePixelRatio(ratio);
                image.fill(white);
                widget->render(&image, QPoint(offset, offset), QRegion(), QWidget::DrawChildren);
                // A line across the middle, each way: black at both ends, and
                // the cell's colour right inside the black.
                auto across = [&](bool row) {
                    std::vector<QRgb> line;
                    int at = (int)((offset + (row ? size.height() : size.width()) / 2) * ratio);
                    int n = row ? image.width() : image.height();
                    for (int i = 0; i < n; i++) line.push_back(image.pixel(row ? i : at, row ? at : i) | 0xFF000000u);
                    while (!line.empty() && line.back() == white) line.pop_back();
                    line.erase(line.begin(), std::find_if(line.begin(), line.end(), [&](QRgb p) { return p != white; }));
                    return line;
                };
                for (bool row : {true, false}) {
                    std::vector<QRgb> line = across(row);
                    ASSERT_GE(line.size(), 4u);
                    EXPECT_EQ(line.front(), black);
                    EXPECT_EQ(line.back(), black);
                    if (id != IdCell) continue;
                    size_t first = std::find(line.begin(), line.end(), inside) - line.begin();
                    size_t last = line.rend() - std::find(line.rbegin(), line.rend(), inside) - 1;
                    ASSERT_LT(first, line.size());
                    EXPECT_EQ(line[first - 1], black);
                    EXPECT_EQ(line[last + 1], black);
                }
            }
        }
    }
    std::swap(blue, cellBrush);
    DestroyBrush(blue);
}

// ---------------------------------------------------------------------------
// Input

TEST_F(PlatformTest, InputReachesOnlyTheTopmostDialog) {
    HWindow child = OpenDialogForTest(&kChild, dialog, RecordingProc, 0);
    QWidget* below = FindControl(dialog, IdButton)->widget;
    QWidget* above = FindControl(child, 1)->widget;
    auto click = [](QWidget* w) {
        QPointF at(3, 3), global = w->mapToGlobal(QPointF(3, 3));
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    };
    messages.clear();
    click(below);
    EXPECT_TRUE(messages.empty());
    click(above);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, MakeWParam(1, NotifyClicked));
    CloseTestDialog(child);
    messages.clear();
    click(below);
    EXPECT_EQ(messages.size(), 1u);
}

// ---------------------------------------------------------------------------
// The window while the link blocks

struct LinkBlock {
    std::function<void()> link;          // what the button starts
    bool linking = false;
    std::vector<MessageKind> reached;    // messages the procedure got meanwhile
    std::vector<MessageKind> afterward;  // and once the link was done
    int paints = 0;                      // paint events served meanwhile
    bool busyCursor = false;             // the busy cursor showed at a paint
};
LinkBlock block;

intptr_t LinkingProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t) {
    if (kind == MsgTimer || kind == MsgCommand || kind == MsgClose || kind == MsgPaint) {
        (block.linking ? block.reached : block.afterward).push_back(kind);
    }
    if (kind == MsgCommand && LowWord(wParam) == IdButton && block.link) {
        // The user goes on clicking, typing and asking to close; the dialog
        // is invalidated and its timer keeps running.
        QWidget* button = FindControl(dialog, IdButton)->widget;
        QPointF at(3, 3), global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(dialog->frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(DeviceScreen(), new QCloseEvent());
        InvalidateRect(dialog, nullptr, true);
        block.linking = true;
        block.link();
        block.linking = false;
    }
    if (kind == MsgClose) EndDialog(dialog, 7);
    return kind == MsgCommand;
}

// Watches every event the application delivers while the link runs.
class LinkWatcher : public QObject {
public:
    QWidget* client = nullptr;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!block.linking) return false;
        block.paints += event->type() == QEvent::Paint && object == client;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        block.busyCursor = block.busyCursor || (cursor && cursor->shape() == Qt::WaitCursor);
        return false;
    }
};

TEST(LinkBlockTest, WindowPaintsButTakesNoInputAndClosesWhenTheLinkIsDone) {
    const struct {
        const char* what;
        std::vector<std::string> sim;
        std::function<void()> link;
        bool closes;  // false: the close request ended the handshake's tries instead
    } cases[] = {
        // The close request cuts the try under way one time-out after it:
        // a time-out long enough to see the window served while it blocks.
        {"search for a silent logger", {"--silent"},
         [] {
             UseLinkTiming(400, 3);
             EXPECT_FALSE(ConnectLogger(nullptr, 0));
         },
         false},
        {"paced readout", {"--records", "300", "--paced"},
         [] { EXPECT_EQ(ReadOutMemory(nullptr, ReadoutWatch{}), ReadoutComplete); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimRun sim;
        ASSERT_TRUE(StartSim(sim, c.sim));
        UseLinkTiming(60, 3);
        StartStore();
        block = LinkBlock{};
        block.link = c.link;
        HWindow dialog = OpenDialogForTest(&kDialog, nullptr, LinkingProc, 0);
        LinkWatcher watcher;
        watcher.client = dialog->client;
        QCoreApplication::instance()->installEventFilter(&watcher);
        StartTimer(dialog, 1, 5);
        uint64_t start = MonotonicMs();
        TapControl(dialog, IdButton);
        EXPECT_GE(MonotonicMs() - start, 300u) << "the link really blocked";
        EXPECT_TRUE(block.reached.empty()) << "no tick, click, key, close or paint reached the procedure";
        EXPECT_GE(block.paints, 1);
        EXPECT_TRUE(block.busyCursor);
        EXPECT_FALSE(DialogHasEnded(dialog, nullptr));

        // Back in the event loop the close request takes effect, unless it
        // ended the tries of a search; the click and the key given meanwhile
        // are gone.
        for (int i = 0; i < 10; i++) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        intptr_t result = 0;
        EXPECT_EQ(DialogHasEnded(dialog, &result), c.closes);
        if (c.closes) EXPECT_EQ(result, 7);
        else EXPECT_EQ(SimRequests(sim), std::vector<std::string>{"54"}) << "no try after the one under way";
        EXPECT_EQ(std::count(block.afterward.begin(), block.afterward.end(), MsgCommand), 1) << "only the tap that started the link";
        EXPECT_EQ(std::count(block.afterward.begin(), block.afterward.end(), MsgClose), c.closes ? 1 : 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        QCoreApplication::instance()->removeEventFilter(&watcher);
        CloseTestDialog(dialog);
        StopSim(sim);
    }
}

// A readout stops on the user's ways out of its dialog, after the record in
// flight; the dialog stays open with what was read, and closes as usual then.
TEST(LinkBlockTest, EscapeOkAndTheCloseButtonStopAReadout) {
    const struct {
        const char* what;
        std::function<void(HWindow)> give;
    } ways[] = {
        {"Escape",
         [](HWindow dialog) {
             QCoreApplication::postEvent(dialog->frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         }},
        {"OK",
         [](HWindow) {
             QPointF at(3, 3), global = platform.done->mapToGlobal(at);
             QCoreApplication::postEvent(platform.done, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(platform.done, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         }},
        {"OK, clicked as the window system delivers it",
         [](HWindow) {
             // To the top-level window, at the button's place in it.
             QWidget* top = platform.done->window();
             QPointF at = platform.done->mapTo(top, QPoint(3, 3)), global = platform.done->mapToGlobal(QPoint(3, 3));
             QCoreApplication::postEvent(top->windowHandle(), new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(top->windowHandle(), new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         }},
        {"close button", [](HWindow) { QCoreApplication::postEvent(DeviceScreen(), new QCloseEvent()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        SimRun sim;
        ASSERT_TRUE(StartSim(sim, {"--records", "400", "--recordings", "2", "--delay-ms", "5"}));
        UseLinkTiming(60, 3);
        StartStore();
        ClearRecordedMessageBoxes();
        HWindow dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
        QTimer::singleShot(300, [&] { way.give(dialog); });
        TapControl(dialog, ReadoutReadButton);

        unsigned read = sampleStore.sampleCount;
        EXPECT_GT(read, 0u);
        EXPECT_LT(read, 400u);
        std::vector<std::string> lines = SimRequests(sim);
        auto r = std::find(lines.begin(), lines.end(), "72");
        ASSERT_NE(r, lines.end());
        EXPECT_EQ((unsigned)std::count(r + 1, lines.end(), "6C"), read) << "no request after the record in flight";
        EXPECT_EQ(std::count(r + 1, lines.end(), "77"), 0);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
        EXPECT_EQ(RecordedMessageBoxes()[0].text,
                  L"Einlesen abgebrochen:\n" + std::to_wstring(read) + L" von 400 Datensätzen\ngelesen!");
        wchar_t text[32];
        GetControlText(dialog, ReadoutSamplesId, text, 32);
        EXPECT_EQ(text, std::to_wstring(read));
        EXPECT_TRUE(IsControlVisible(dialog, ReadoutPanelTabs));
        EXPECT_EQ(TabCount(dialog, ReadoutPanelTabs), recordingIndex.recordingCount);

        // The stop was not kept as a close: the dialog stays until it is asked again.
        for (int i = 0; i < 10; i++) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(DialogHasEnded(dialog, nullptr));
        PressKey(dialog, KeyEscape);
        EXPECT_TRUE(DialogHasEnded(dialog, nullptr));
        CloseTestDialog(dialog);
        StopSim(sim);
    }
}

// ---------------------------------------------------------------------------
// Drop-down lists and file dialogs

// The columns where a list's text leaves ink: its picture with the text
// against the same list without.
std::pair<int, int> TextInk(QComboBox* box, const QString& text) {
    box->clear();
    QImage empty = box->grab().toImage();
    box->addItem(text);
    box->setCurrentIndex(0);
    QImage shown = box->grab().toImage();
    int left = shown.width(), right = -1;
    for (int y = 0; y < shown.height(); y++) {
        for (int x = 0; x < shown.width(); x++) {
            if (shown.pixel(x, y) == empty.pixel(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return {left, right};
}

TEST(DropListTest, PortNamesAreNotHiddenBehindTheArrow) {
    // The port list of the general options: 40 units wide.
    const ControlTemplate controls[] = {{1, CtlDropList, nullptr, 80, 76, 40, 48, 0}};
    const DialogTemplate tpl = {9400, L"Liste", 8, 0, 0, 158, 182, false, controls, 1};
    HWindow dialog = OpenDialogForTest(&tpl, nullptr, RecordingProc, 0);
    QComboBox* narrow = static_cast<QComboBox*>(FindControl(dialog, 1)->widget);
    QComboBox* wide = new QComboBox(narrow->parentWidget());  // the arrow far away; the dialog owns it
    wide->setGeometry(0, 0, 200, narrow->height());
    for (const char* name : {"COM1:", "COM4:", "COM8:"}) {
        std::pair<int, int> whole = TextInk(wide, name), shown = TextInk(narrow, name);
        EXPECT_EQ(shown, whole) << name;
    }
    CloseTestDialog(dialog);
}

// Every name the file system allows comes back from the dialog whole: the
// dialog's process frames its answer with zero bytes, names that are not
// UTF-8 are found on the disk as Qt shows them, and the chosen name reaches
// the caller as its bytes.
TEST(FileDialogsTest, AnyNameComesBackWhole) {
    std::string dir = std::string(getenv("ZEB_TEST_DIR")) + "/names";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::vector<QByteArray> names = {"x\ny.lov", "\ny.lov\n", "a\rb.lov", "Fl\xfcge.lov", "\xe4 \xc3\xa4.lov", "plain.lov"};
    QList<QByteArray> items = {"640 480"};
    for (const QByteArray& name : names) items << QByteArray::fromStdString(dir) + "/" + name << "1";
    EXPECT_EQ(SplitDialogItems(JoinDialogItems(items)), items);

    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        QByteArray path = QByteArray::fromStdString(dir) + "/" + name;
        std::ofstream(path.toStdString()) << "x";
        EXPECT_EQ(NameOnDisk(QFile::decodeName(path)), path);
    }

    const FileFilter filters[] = {{L"LogView (*.lov)", L"*.lov"}};
    FileDialogSpec spec = {filters, 1, L"LOV Datei lesen", L"lov", nullptr, 0, 0};
    std::vector<wchar_t> name(FileNameCapacity);
    for (const std::string& chosen : {dir + "/Fl\xfcge", dir + "/x\ny.lov"}) {
        QueueFileDialogAnswer(WideOf(chosen));
        ASSERT_TRUE(AskSaveFileName(nullptr, &spec, name.data(), FileNameCapacity));
        EXPECT_EQ(Utf8Of(name.data()), chosen.find('.') == std::string::npos ? chosen + ".lov" : chosen);
        QueueFileDialogAnswer(WideOf(chosen));
        ASSERT_TRUE(AskOpenFileName(nullptr, &spec, name.data(), FileNameCapacity));
        EXPECT_EQ(Utf8Of(name.data()), chosen.find('.') == std::string::npos ? chosen + ".lov" : chosen);
    }

    // Long paths go through as the system takes them; one that does not fit
    // comes back empty, so that its open fails with the error box.
    std::wstring longName = WideOf(dir) + L"/" + std::wstring(200, L'a') + L"/" + std::wstring(200, L'b') + L".lov";
    QueueFileDialogAnswer(longName);
    ASSERT_TRUE(AskOpenFileName(nullptr, &spec, name.data(), FileNameCapacity));
    EXPECT_EQ(std::wstring(name.data()), longName);
    QueueFileDialogAnswer(std::wstring(FileNameCapacity, L'c'));
    ASSERT_TRUE(AskOpenFileName(nullptr, &spec, name.data(), FileNameCapacity));
    EXPECT_EQ(std::wstring(name.data()), L"");
}

// The file list gives dates and sizes in German whatever the language of
// the system or of Qt, and each column is as wide as its texts.
TEST(FileDialogsTest, GermanDatesAndNoColumnCut) {
    QString dir = QString::fromLocal8Bit(getenv("ZEB_TEST_DIR")) + "/liste";
    ASSERT_TRUE(QDir().mkpath(dir + "/Unterordner"));
    QFile file(dir + "/flug.lov");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 3, 15), QTime(14, 30)), QFileDevice::FileModificationTime));
    file.close();

    QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QFileDialog* dialog = NewFileDialog("LOV Datei lesen", false, {"LogView (*.lov)"}, {"lov"}, dir);
    QTreeView* list = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(list, nullptr);
    dialog->resize(dialog->sizeHint());
    dialog->show();
    QAbstractItemModel* model = list->model();
    for (int i = 0; i < 250 && model->rowCount(list->rootIndex()) < 2; i++) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(model->rowCount(list->rootIndex()), 2);
    int row = model->index(0, 0, list->rootIndex()).data().toString() == "flug.lov" ? 0 : 1;
    auto text = [&](int r, int column) { return model->index(r, column, list->rootIndex()).data().toString(); };
    EXPECT_EQ(text(row, 0), "flug.lov");
    EXPECT_EQ(text(row, 1), "1,50 KiB");
    EXPECT_EQ(text(row, 3), QString::fromUtf8("15. M\xc3\xa4rz 2026 14:30"));

    for (int i = 0; i < 10; i++) QCoreApplication::processEvents();
    for (int column = 0; column < 4; column++) {
        int needed = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column);
        EXPECT_GE(list->header()->sectionSize(column), needed) << text(row, column).toStdString();
    }
    EXPECT_GE(list->viewport()->width(), list->header()->length());
    delete dialog;
    QLocale::setDefault(before);
}

// The dialog is never larger than the screen's free area and lies inside it.
TEST(FileDialogsTest, FitsTheScreensFreeArea) {
    struct Case { QRect area; QRect asked; QRect fitted; };
    const Case cases[] = {
        {QRect(0, 0, 800, 480), QRect(100, 50, 900, 600), QRect(0, 0, 800, 480)},
        {QRect(0, 0, 800, 480), QRect(300, 200, 700, 400), QRect(100, 80, 700, 400)},
        {QRect(0, 0, 1280, 1024), QRect(200, 100, 700, 500), QRect(200, 100, 700, 500)},
        {QRect(0, 24, 1280, 1000), QRect(-40, 0, 700, 500), QRect(0, 24, 700, 500)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setMinimumSize(100, 100);
        window.setGeometry(c.asked);
        FitFileDialog(&window, c.area);
        EXPECT_EQ(window.frameGeometry(), c.fitted) << c.asked.x() << "," << c.asked.y();
    }
}

TEST(FileDialogsTest, QtsOwnTextsAreGerman) {
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Suchen in:");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

// ---------------------------------------------------------------------------
// The menu bar's buttons and the task bar (one main window per process)

TEST(MainWindowTest, MenuButtonsAndTaskBar) {
    HWindow main = CreateMainWindow(L"ZEB", MainProc);
    ASSERT_NE(main, nullptr);
    ShowMainWindow(main);
    HMenu file = FindMenuOfItem(main, 1130);
    ASSERT_NE(file, nullptr);

    // A tap on a menu button opens its popup; the button looks pressed while
    // the popup is open, and as before once it has closed.
    // The pointer is over the button before the tap and may stay there.
    QImage plainBar = main->menuBar->grab().toImage();
    QList<QToolButton*> buttons = main->menuBar->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->setAttribute(Qt::WA_UnderMouse, true);
    QPointF at(4, 4), global = buttons[0]->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(buttons[0], &press);
    ASSERT_TRUE(file->menu->isVisible());
    EXPECT_TRUE(buttons[0]->isDown());
    EXPECT_FALSE(buttons[1]->isDown());
    file->menu->hide();
    EXPECT_FALSE(buttons[0]->isDown());
    EXPECT_EQ(main->menuBar->grab().toImage(), plainBar);

    // The task bar shows the caption of the active window.
    EXPECT_EQ(platform.caption->text(), QString("ZEB"));
    HWindow d = OpenDialogForTest(&kDialog, main, RecordingProc, 0);
    EXPECT_EQ(platform.caption->text(), QString("Prüfung"));
    EXPECT_TRUE(platform.done->isHidden());
    MakeDialogFullScreen(d);
    EXPECT_FALSE(platform.done->isHidden());
    messages.clear();
    platform.done->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().wParam, MakeWParam(1, NotifyClicked));
    CloseTestDialog(d);
    EXPECT_EQ(platform.caption->text(), QString("ZEB"));
    EXPECT_TRUE(platform.done->isHidden());

    // A whole device picture at twice the size.
    std::string png = std::string(getenv("ZEB_TEST_DIR")) + "/device.png";
    ASSERT_TRUE(SaveDeviceScreenPng(png.c_str(), 2));
    QImage saved(QString::fromStdString(png));
    EXPECT_EQ(saved.width(), 480);
    EXPECT_EQ(saved.height(), 640);

    // One main window per process: the next test makes its own.
    ClickCloseButton();
    EXPECT_EQ(MainWindow(), nullptr);
}

// ---------------------------------------------------------------------------
// The app's scripted run and single instance (real processes)

// Runs the program in `folder` (the test's own without one).
std::string RunApp(const std::string& args, int* status, const std::string& folder = ".") {
    std::string command = "cd '" + folder + "' && '" + ZEB_APP_PATH + "' " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = pclose(p);
    return out;
}

TEST(ScriptedRunTest, StepsDumpAndPicture) {
    std::string dir = getenv("ZEB_TEST_DIR");
    int status = -1;
    std::string out = RunApp("--snapshot '" + dir + "/about.png' --scale 2 --steps 1120 --dump", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("1\tOK\n"), std::string::npos) << out;
    QImage about(QString::fromStdString(dir + "/about.png"));
    EXPECT_EQ(about.width(), 480);

    // Done closes the dialog that a step opened; the picture is then the main window.
    out = RunApp("--snapshot '" + dir + "/main.png' --steps '1120 1' --dump", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    QImage main(QString::fromStdString(dir + "/main.png"));
    EXPECT_EQ(main.width(), 240);
    EXPECT_EQ(main.height(), 320);

    // A step that opens a dialog leaves it to the next step: the colour picker
    // opened by tapping the third row's cell takes the red swatch, then the
    // display options show that row's cell red.
    RunApp("--snapshot '" + dir + "/picked.png' --steps '1150 6022 7001'", &status);
    EXPECT_EQ(status, 0);
    QImage picked(QString::fromStdString(dir + "/picked.png"));
    EXPECT_EQ(picked.pixel(160, 102) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(picked.pixel(160, 84) & 0xFFFFFFu, 0x00FF00u);

    // Message boxes are answered and printed on one line each.
    out = RunApp("--snapshot '" + dir + "/box.png' --port COM1:=/nonexistent/tty --steps 1190", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("MessageBox: ", 0), 0u) << out;
    EXPECT_NE(out.find("\\n"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;

    RunApp("--snapshot x.png --steps 'eins'", &status);
    EXPECT_NE(status, 0);
    RunApp("--dump", &status);
    EXPECT_NE(status, 0);
}

// The steps that run the loop and move a track bar: Live after three polls
// of a logger, the graph after the user's zoom; steps it cannot read stop
// the run before it starts.
TEST(ScriptedRunTest, LoopAndTrackBarSteps) {
    std::string dir = getenv("ZEB_TEST_DIR");
    SimRun sim;
    ASSERT_TRUE(StartSim(sim, {"--live-by-poll"}));
    int status = -1;
    std::string out = RunApp("--snapshot '" + dir + "/live.png' --port COM1:=" + sim.device +
                             " --steps '1180 2501 ticks:3' --dump", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("2502\t3. Satz (0% Fehler)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("2501\tStop\n"), std::string::npos) << out;
    StopSim(sim);

    std::string lov = dir + "/zoom.lov";
    StartStore();
    AppendRecording(1, 300, [](int i, RecordValues& v) { v.altitude = (int16_t)(i * 3); });
    ASSERT_TRUE(WriteLovFile(std::wstring(lov.begin(), lov.end()).c_str(), nullptr));
    struct Case { const char* steps; const char* shown[3]; };
    const Case cases[] = {
        {"1100 1240 5505=2", {"5505\t2 0..2\n", "5507\t5\n", "5503\t888 0..888\n"}},
        {"1100 1240 5505=1 wait:50", {"5505\t1 0..2\n", "5507\t2\n", "5503\t222 0..222\n"}},
        {"1100 1240 5505=9", {"5505\t2 0..2\n", "5507\t5\n", "5503\t888 0..888\n"}},  // the bar's end
        {"1100 1240 5504=1", {"5504\t1 0..1\n", "5506\t1\n", "5505\t0 0..2\n"}},
    };
    for (const Case& c : cases) {
        out = RunApp("--snapshot '" + dir + "/zoom.png' --file '" + lov + "' --steps '" + c.steps + "' --dump", &status);
        EXPECT_EQ(status, 0) << c.steps;
        for (const char* line : c.shown) EXPECT_NE(out.find(line), std::string::npos) << c.steps << ": " << line << out;
    }

    for (const char* bad : {"ticks:0", "ticks:", "ticks:3x", "tick:3", "wait:-5", "5505=", "5505=x", "=2", "1100 12ab"}) {
        RunApp("--snapshot '" + dir + "/bad.png' --steps '" + bad + "'", &status);
        EXPECT_NE(status, 0) << bad;
    }
}

// A file named on the command line opens at the start as "Öffnen" opens it:
// the run then shows what the same file chosen in the dialog shows, pixel
// for pixel, and a file "Öffnen" refuses gets its box and an empty store.
TEST(ScriptedRunTest, AFileNamedAtTheStartOpensAsOeffnenDoes) {
    std::string dir = getenv("ZEB_TEST_DIR");
    StartStore();
    AppendRecording(1, 300, [](int i, RecordValues& v) { v.voltage = (int16_t)(i * 2); });
    for (const char* name : {"/flug 1.lov", "/-flug.lov"}) {
        std::string lov = dir + name;
        ASSERT_TRUE(WriteLovFile(std::wstring(lov.begin(), lov.end()).c_str(), nullptr));
    }
    FILE* damaged = fopen((dir + "/kaputt.lov").c_str(), "wb");
    ASSERT_NE(damaged, nullptr);
    fputs("LogView? nein", damaged);
    fclose(damaged);
    int status = -1;
    std::string chosen = RunApp("--snapshot '" + dir + "/chosen.png' --file '" + dir + "/flug 1.lov' --steps '1100 1240'",
                                &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(chosen, "");
    QImage expected(QString::fromStdString(dir + "/chosen.png"));
    RunApp("--snapshot '" + dir + "/empty.png' --steps 1240", &status);  // grayed without samples
    ASSERT_EQ(status, 0);
    QImage empty(QString::fromStdString(dir + "/empty.png"));
    ASSERT_FALSE(empty == expected);
    const std::string box = "MessageBox: Fehler: Daten konnte nicht\\ngelesen werden !\n";
    struct Case {
        const char* args;  // in ZEB_TEST_DIR
        bool opens;
    };
    const Case cases[] = {
        {"'DIR/flug 1.lov' --snapshot 'DIR/named.png' --steps 1240", true},
        {"--snapshot 'DIR/named.png' --steps 1240 'flug 1.lov'", true},  // from the current folder
        {"--snapshot 'DIR/named.png' --steps 1240 -- -flug.lov", true},
        {"--snapshot 'DIR/named.png' --steps 1240 kaputt.lov", false},
        {"--snapshot 'DIR/named.png' --steps 1240 fehlt.lov", false},
    };
    for (const Case& c : cases) {
        std::string args = c.args;
        for (size_t at = args.find("DIR"); at != std::string::npos; at = args.find("DIR", at)) args.replace(at, 3, dir);
        remove((dir + "/named.png").c_str());
        std::string out = RunApp(args, &status, dir);
        EXPECT_EQ(status, 0) << c.args;
        EXPECT_EQ(out, c.opens ? "" : box) << c.args;
        EXPECT_TRUE(QImage(QString::fromStdString(dir + "/named.png")) == (c.opens ? expected : empty)) << c.args;
    }
}

// ---------------------------------------------------------------------------
// The program's command line, run as a user would, without a display

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

// Runs a program of the build with no display in its environment, plus `env`
// ("NAME=value ..."), and collects both outputs.
ProgramRun RunWithoutDisplay(const char* program, const std::string& args, const std::string& env = "") {
    std::string dir = getenv("ZEB_TEST_DIR");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + env + " timeout 20 '" + program +
                          "' " + args + " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
    ProgramRun run;
    int status = system(command.c_str());
    if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
    run.out = ReadFileText(dir + "/out.txt");
    run.err = ReadFileText(dir + "/err.txt");
    return run;
}

// Every option of the reference's table of command-line options (the
// README names the few a user starts with and links the whole table).
std::vector<std::string> ReadmeOptions() {
    std::string readme = ReadFileText(std::string(ZEB_SOURCE_DIR) + "/docs/REFERENCE.md");
    size_t at = readme.find("## Command-line options");
    size_t end = readme.find("\n#", at + 1);
    std::vector<std::string> options;
    for (size_t p = readme.find("| `--", at); p < end; p = readme.find("| `--", p + 1)) {
        size_t stop = readme.find_first_of(" `", p + 3);
        options.push_back(readme.substr(p + 3, stop - p - 3));
    }
    return options;
}

TEST(CommandLineTest, HelpVersionAndUnknownOptionsNeedNoDisplay) {
    ProgramRun help = RunWithoutDisplay(ZEB_APP_PATH, "--help");
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Aufruf: zeb ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    std::vector<std::string> options = ReadmeOptions();
    EXPECT_GE(options.size(), 9u);
    for (const std::string& option : options) EXPECT_NE(help.out.find("  " + option), std::string::npos) << option;

    ProgramRun version = RunWithoutDisplay(ZEB_APP_PATH, "--scale 3 --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("zeb ") + ZEB_VERSION + "\n");
    ProgramRun cliVersion = RunWithoutDisplay(ZEB_CLI_PATH, "--version");
    EXPECT_EQ(cliVersion.code, 0);
    EXPECT_EQ(cliVersion.out, std::string("zeb-cli ") + ZEB_VERSION + "\n");

    for (const char* args : {"--bogus", "eins.lov zwei.lov", "-- eins.lov zwei.lov", "-platform offscreen",
                             "--scale 2 --fullscreen --hilfe"}) {
        ProgramRun bad = RunWithoutDisplay(ZEB_APP_PATH, args);
        EXPECT_EQ(bad.code, 2) << args;
        EXPECT_EQ(bad.out, "") << args;
        EXPECT_NE(bad.err.find("Aufruf: zeb "), std::string::npos) << args << bad.err;
    }
    // A value that merely looks like an option is the option's value.
    EXPECT_EQ(RunWithoutDisplay(ZEB_APP_PATH, "--scale --help").code, 2);
}

// --scale takes fractions for the screen; pictures stay at whole scales.
TEST(CommandLineTest, ScaleTakesFractionsWithinOneToEight) {
    for (const char* scale : {"0", "-1", "0.5", "8.5", "9", "1e1", "1.333", "abc", "1.5.1", "."}) {
        ProgramRun bad = RunWithoutDisplay(ZEB_APP_PATH, std::string("--scale ") + scale);
        EXPECT_EQ(bad.code, 2) << scale;
        EXPECT_EQ(bad.err.rfind("zeb: --scale nimmt eine Zahl von 1 bis 8", 0), 0u) << scale << bad.err;
    }
    // A good scale passes the options; without a display the run then ends there.
    for (const char* scale : {"1", "1.25", "1,5", "1.75", "8"}) {
        ProgramRun good = RunWithoutDisplay(ZEB_APP_PATH, std::string("--scale ") + scale);
        EXPECT_EQ(good.code, 2) << scale;
        EXPECT_EQ(good.err.rfind("zeb: kein Bildschirm erreichbar", 0), 0u) << scale << good.err;
    }
    std::string dir = getenv("ZEB_TEST_DIR");
    ProgramRun picture = RunWithoutDisplay(ZEB_APP_PATH, "--snapshot '" + dir + "/half.png' --scale 1.5");
    EXPECT_EQ(picture.code, 2);
    EXPECT_NE(picture.err.find("ganzzahlige"), std::string::npos) << picture.err;
}

TEST(CommandLineTest, NoDisplayIsOneGermanLine) {
    for (const char* env : {"", "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORM=wayland DISPLAY=:0",
                            "QT_QPA_PLATFORM=xcb DISPLAY=:4711"}) {
        ProgramRun run = RunWithoutDisplay(ZEB_APP_PATH, "--scale 2", env);
        EXPECT_EQ(run.code, 2) << env;
        EXPECT_EQ(run.out, "") << env;
        EXPECT_EQ(run.err.rfind("zeb: kein Bildschirm erreichbar", 0), 0u) << env << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << env << run.err;
    }
    // A scripted run and the offscreen platform bring their own screen.
    std::string dir = getenv("ZEB_TEST_DIR");
    ProgramRun snapshot = RunWithoutDisplay(ZEB_APP_PATH, "--snapshot '" + dir + "/headless.png'");
    EXPECT_EQ(snapshot.code, 0) << snapshot.err;
    EXPECT_EQ(QImage(QString::fromStdString(dir + "/headless.png")).width(), 240);
}

// ZEB draws with the faces it carries: hiding every Liberation Sans the
// system has must not change a pixel, the bold caption of the task bar included.
TEST(ScriptedRunTest, PicturesDoNotDependOnTheSystemsFonts) {
    std::string dir = getenv("ZEB_TEST_DIR");
    std::string conf = dir + "/no-liberation.conf";
    FILE* f = fopen(conf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("<?xml version=\"1.0\"?>\n<fontconfig>\n"
          "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
          "  <selectfont><rejectfont><pattern><patelt name=\"family\"><string>Liberation Sans</string>"
          "</patelt></pattern></rejectfont></selectfont>\n</fontconfig>\n",
          f);
    fclose(f);
    int status = -1;
    RunApp("--snapshot '" + dir + "/system.png' --steps 1140", &status);
    ASSERT_EQ(status, 0);
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    RunApp("--snapshot '" + dir + "/own.png' --steps 1140", &status);
    unsetenv("FONTCONFIG_FILE");
    ASSERT_EQ(status, 0);
    QImage system(QString::fromStdString(dir + "/system.png"));
    QImage own(QString::fromStdString(dir + "/own.png"));
    ASSERT_FALSE(system.isNull());
    EXPECT_TRUE(own == system);
}

std::vector<std::string> handedFiles;
void TakeHandedFile(const std::string& file) { handedFiles.push_back(file); }

// Runs the loop until `done` or `ms` have passed.
void RunLoopUntil(const std::function<bool()>& done, int ms = 2000) {
    for (int i = 0; i < ms / 10 && !done(); i++) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Starts the real program in `folder` with `args` and runs this program's
// loop until it ends; its exit status, or -1 when it did not end.
int StartSecond(const char* folder, const std::vector<const char*>& args) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (chdir(folder) != 0) _exit(126);
        std::vector<const char*> argv = {ZEB_APP_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(nullptr);
        execv(ZEB_APP_PATH, (char**)argv.data());
        _exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; i++) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = waitpid(child, &status, WNOHANG);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// What the endpoint answers to `pieces` written one after the other: "ok\n"
// for a message it takes, nothing for one it refuses.
// A caller that `hangsUp` goes after the last piece without waiting.
QByteArray AnswerTo(const std::vector<QByteArray>& pieces, bool hangsUp) {
    QLocalSocket socket;
    socket.connectToServer(ListeningEndpoint());
    if (!socket.waitForConnected(1000)) return "not connected";
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        socket.flush();
        RunLoopUntil([] { return false; }, 50);
    }
    if (hangsUp) socket.disconnectFromServer();
    QByteArray answer;
    RunLoopUntil([&] {
        answer += socket.readAll();
        return socket.state() != QLocalSocket::ConnectedState;
    });
    return answer + socket.readAll();
}

TEST(SingleInstanceTest, ASecondStartHandsItsFileToTheFirst) {
    // This program starts first and holds the endpoint; the real program
    // started after it hands over its file, named from the root, and ends.
    EXPECT_FALSE(ActivateRunningInstance(""));
    ListenForOtherInstances(TakeHandedFile);
    std::string dir = getenv("ZEB_TEST_DIR");
    std::string weird = "\xff\xfe name\nwith a break.lov";  // bytes as a file system may hold them
    struct Case {
        const char* folder;
        std::vector<const char*> args;
        std::string handed;  // empty: none
    };
    const Case cases[] = {
        {"/", {}, ""},
        {dir.c_str(), {"flug ä.lov"}, dir + "/flug ä.lov"},
        {"/", {"--", "/tmp/-x.lov"}, "/tmp/-x.lov"},
        {dir.c_str(), {weird.c_str()}, dir + "/" + weird},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handed);
        handedFiles.clear();
        EXPECT_EQ(StartSecond(c.folder, c.args), 0);
        RunLoopUntil([&] { return !handedFiles.empty() || c.handed.empty(); });
        EXPECT_EQ(handedFiles, c.handed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.handed});
    }

    // What else arrives at the endpoint is checked before anything opens:
    // only the two messages whole, the name's length matching, no NUL.
    struct Message {
        std::vector<QByteArray> pieces;
        const char* handed;  // nullptr: refused
        bool hangsUp;
    };
    const Message messages[] = {
        {{"front\n"}, ""},
        {{"op", "en 7\nab", "c.lov"}, "abc.lov"},
        {{"open 3\nabcd"}, nullptr},
        {{"open 5\nab"}, nullptr, true},              // the caller gives up halfway
        {{QByteArray("open 3\na\0b", 10)}, nullptr},
        {{"open 03\nabc"}, nullptr},
        {{"open 0\n"}, nullptr},
        {{"open 40000\n"}, nullptr},                  // beyond any name
        {{"open -3\nabc"}, nullptr},
        {{"open 3 \nabc"}, nullptr},
        {{"open 123456789012345678901234567890"}, nullptr},
        {{"front please\n"}, nullptr},
        {{"GET / HTTP/1.0\r\n\r\n"}, nullptr},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.pieces.front().toStdString());
        handedFiles.clear();
        QByteArray answer = AnswerTo(m.pieces, m.hangsUp);
        RunLoopUntil([&] { return !handedFiles.empty(); }, m.handed && *m.handed ? 2000 : 100);
        EXPECT_EQ(answer, m.handed ? "ok\n" : "");
        std::vector<std::string> expected;
        if (m.handed && *m.handed) expected.push_back(m.handed);
        EXPECT_EQ(handedFiles, expected);
    }
    StopListening();
}

}  // namespace

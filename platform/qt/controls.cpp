// The controls of a dialog template as Qt widgets, and the calls that set and
// read them by their template numbers. User actions become our messages here;
// setting a control from the program sends none.
#include "platform/qt/internal.h"
#include "platform/scroll_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTabBar>

#include <algorithm>

namespace {

// A static text: its background and text colour come from the procedure's
// answer to MsgCtlColorStatic, asked each time it is painted.
class StaticWidget : public QWidget {
public:
    // The widget keeps the dialog and its own index in the dialog's control list, not the record
    // itself. It looks the record up again on each paint and click, so it always reads the current
    // style and colours.
    StaticWidget(HWindow dialog, int index, QWidget* parent) : QWidget(parent), dialog(dialog), index(index) {}
    HWindow dialog;
    int index;
    QString text;
    // LayoutStatic sets this. It is true when the box is less than two font lines tall.
    bool oneLine = false;  // the box holds a single line: no wrapping

protected:
    void paintEvent(QPaintEvent*) override;
    // Accepting the press makes Qt send the matching release to this widget instead of passing the
    // press on to the parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // Sends the clicked notification only for a left-button release that ends inside the widget. A
    // press that is dragged off and released elsewhere sends nothing.
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A push button whose text may wrap over several lines.
class ButtonWidget : public QPushButton {
public:
    // The wrap flag comes from StyleMultiline in the template. When it is off, the text stays on
    // one line.
    ButtonWidget(bool wrap, QWidget* parent) : QPushButton(parent), wrap(wrap) {}
    bool wrap;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style would draw its own single-line label. Clearing the text leaves only the bevel,
        // and the label is drawn below with optional wrapping, so it is not drawn twice.
        option.text.clear();
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
        // The pen takes the palette's button-text colour for the widget's enabled state, so a
        // disabled button's label is greyed like Qt's own.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        int flags = Qt::AlignCenter | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        // The label is inset by 3 pixels at each side and 1 pixel at the top and bottom so that it
        // does not touch the bevel.
        p.drawText(rect().adjusted(3, 1, -3, -1), flags, text());
    }
};

// A group box: a plain frame lying behind the controls it frames.
class GroupWidget : public QWidget {
public:
    // The frame ignores the mouse, so a click on its area reaches whatever lies beneath it.
    explicit GroupWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    QString text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The frame's top edge sits half a font line down, so the caption is centred on the line.
        // For example, a font 16 pixels high puts the line at y = 8.
        int top = fontMetrics().height() / 2;
        FrameRect(p, QRect(0, top, width(), height() - top), QColor(0x80, 0x80, 0x80));
        if (text.isEmpty()) return;
        // The strip behind the caption is two pixels wider on each side than the text. Filling it
        // with the window colour hides the frame line under the caption, and the text starts 2
        // pixels into the strip.
        int w = fontMetrics().horizontalAdvance(text) + 4;
        p.fillRect(6, 0, w, fontMetrics().height(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(8, 0, w, fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
};

// A tab control: the tab strip on top of a framed body; controls lie over it.
class TabWidget : public QWidget {
public:
    // The tabs keep their natural width and are never elided. Scroll buttons appear when the tabs
    // do not fit. The bar draws no base line, because paintEvent draws the body's frame.
    explicit TabWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
        bar->setExpanding(false);
        bar->setUsesScrollButtons(true);
        bar->setElideMode(Qt::ElideNone);
        bar->setDrawBase(false);
    }
    QTabBar* bar;

protected:
    void resizeEvent(QResizeEvent*) override {
        // The bar spans the full width at its hinted height, but never taller than the control
        // itself.
        bar->setGeometry(0, 0, width(), std::min(bar->sizeHint().height(), height()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The body frame starts one pixel above the bar's bottom, so the tabs overlap its top
        // line.
        int top = bar->height() - 1;
        FrameRect(p, QRect(0, top, width(), height() - top), QColor(0x80, 0x80, 0x80));
    }
};

// There is no range check here. The index must be a position in the dialog's control list.
Control& ControlOf(HWindow dialog, int index) { return dialog->controls[(size_t)index]; }

// Only statics are asked, and nothing is asked once the dialog has ended or been destroyed, so the
// last colours stay. The procedure starts from black text on the dialog background and may change
// the text colour in the context. A nonzero brush it returns becomes the fill; zero means no fill.
void AskStaticColor(HWindow dialog, Control& c) {
    if (c.kind != CtlStatic || dialog->ended || dialog->destroyed) return;
    DrawContext dc{};
    dc.textColor = 0x000000;
    dc.backColor = DialogBackground;
    intptr_t brush = Deliver(dialog, MsgCtlColorStatic, (uintptr_t)&dc, c.id);
    c.hasBackground = brush != 0;
    if (brush) c.background = BrushColor((HBrush)brush);
    c.textColor = dc.textColor;
}

// The colours are asked again on every paint, so a procedure that changes its answer is followed
// on the next repaint.
void StaticWidget::paintEvent(QPaintEvent*) {
    Control& c = ControlOf(dialog, index);
    AskStaticColor(dialog, c);
    QPainter p(this);
    QRect inner = rect();
    // A bordered static gets a one-pixel black frame. Text and fill then keep one pixel inside it
    // on every side.
    if (c.style & StyleBorder) {
        FrameRect(p, rect(), QColor(0, 0, 0));
        inner.adjust(1, 1, -1, -1);
    }
    if (c.hasBackground) p.fillRect(inner, ToQColor(c.background));
    // When both centre and right are set, centring wins, the same as in LayoutStatic.
    int align = (c.style & StyleCenter) ? Qt::AlignHCenter : (c.style & StyleRight) ? Qt::AlignRight : Qt::AlignLeft;
    p.setPen(isEnabled() ? ToQColor(c.textColor) : palette().color(QPalette::Disabled, QPalette::WindowText));
    // Clipping to the inner box keeps wrapped or long text from drawing over the border.
    p.setClipRect(inner);
    p.drawText(inner, align | Qt::AlignTop | (oneLine ? Qt::TextSingleLine : Qt::TextWordWrap), text);
}

// A plain one-line text may reach past its box: with the dialogs' larger font
// a label would otherwise lose its end or the feet of its letters. Framed and
// coloured texts keep their box.
void LayoutStatic(Control& c) {
    StaticWidget* w = static_cast<StaticWidget*>(c.widget);
    QFontMetrics fm(w->font());
    // This compares the box with two font lines. With a font 16 pixels high, a box 20 pixels tall
    // is one line, while a box 32 pixels tall wraps.
    w->oneLine = c.box.height() < 2 * fm.height();
    // Wrapping, bordered and notifying statics keep exactly their template box.
    if (!w->oneLine || (c.style & (StyleBorder | StyleNotify))) {
        w->setGeometry(c.box);
        return;
    }
    // The box only ever grows: to the text's advance plus one pixel, and to a full font line in
    // height.
    int width = std::max(c.box.width(), fm.horizontalAdvance(w->text) + 1);
    int height = std::max(c.box.height(), fm.height());
    int x = c.box.left();
    // Right-aligned text grows leftwards and centred text grows to both sides. For example, with a
    // box at x = 10 that is 40 wide and text needing 60, the right-aligned box starts at -10 and
    // the centred one at 0.
    if (c.style & StyleRight) x = c.box.left() + c.box.width() - width;
    if (c.style & StyleCenter) x = c.box.left() - (width - c.box.width()) / 2;
    w->setGeometry(x, c.box.top(), width, height);
}

void StaticWidget::mouseReleaseEvent(QMouseEvent* event) {
    Control& c = ControlOf(dialog, index);
    // Only notifying statics reach this point, because MakeStatic makes all others transparent to
    // the mouse.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Deliver(dialog, MsgCommand, MakeWParam((uint32_t)c.id, NotifyClicked), 0);
    }
}

// The visible bar shows the procedure's range; an empty range still needs a
// live Qt range, since a Qt bar without one ignores its arrows.
void ShowBarState(Control& c) {
    // Signals are blocked so that this program-side update sends nothing back to the procedure.
    QAbstractSlider* bar = static_cast<QAbstractSlider*>(c.widget);
    QSignalBlocker block(bar);
    if (c.barMax > c.barMin) {
        bar->setRange(c.barMin, c.barMax);
    } else {
        // For example, min = max = 5 gives the Qt range 5..6 with the position at 5. A freshly
        // made bar with a zeroed record gets the range 0..1.
        bar->setRange(c.barMin, c.barMin + 1);
    }
    // Setting both the slider position and the value moves a thumb left where a drag ended back to
    // the recorded position.
    bar->setSliderPosition(c.barPos);
    bar->setValue(c.barPos);
}

// This maps Qt slider actions to scroll codes. Any other action, such as SliderNoAction, clears
// the known flag and returns ScrollEnd, which callers drop.
int ScrollCodeOf(int action, bool* known) {
    *known = true;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return ScrollLineDown;
    case QAbstractSlider::SliderSingleStepSub: return ScrollLineUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollPageDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollPageUp;
    case QAbstractSlider::SliderToMinimum: return ScrollTop;
    case QAbstractSlider::SliderToMaximum: return ScrollBottom;
    case QAbstractSlider::SliderMove: return ScrollThumbTrack;
    default: *known = false; return ScrollEnd;
    }
}

// A wheel turn reaches a slider as a move without a pressed thumb: it counts
// as line steps in the turn's direction.
int WheelCode(QAbstractSlider* bar, int before) {
    // When actionTriggered fires, the slider position already holds the moved-to place, while the
    // value is still the old one. A lower position means an upward turn; an equal one counts as
    // down.
    return bar->sliderPosition() < before ? ScrollLineUp : ScrollLineDown;
}

void ConnectScrollBar(HWindow dialog, int index, QScrollBar* bar) {
    // A scroll bar's position belongs to the procedure in the record's barPos. Qt's proposed move
    // is only reported, then undone by ShowBarState, which shows whatever position the procedure
    // has set.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [dialog, index, bar](int action) {
        Control& c = ControlOf(dialog, index);
        bool known = false;
        int code = ScrollCodeOf(action, &known);
        if (!known) return;
        // While the thumb is dragged, the live position is sent and the bar is not reset, so the
        // thumb follows the mouse.
        if (action == QAbstractSlider::SliderMove && bar->isSliderDown()) {
            SendScroll(dialog, c, ScrollThumbTrack, bar->sliderPosition());
            return;
        }
        if (action == QAbstractSlider::SliderMove) code = WheelCode(bar, c.barPos);
        // Steps carry the position from before the move. The procedure works out and sets the new
        // one itself.
        SendScroll(dialog, c, code, c.barPos);
        // Nothing is shown once the procedure has destroyed the dialog while handling the message.
        if (!dialog->destroyed) ShowBarState(c);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [dialog, index, bar]() {
        Control& c = ControlOf(dialog, index);
        // With an empty range, the Qt bar's extra step is not a real position. For example, in the
        // range 5..5 shown as 5..6, a drag to 6 still reports 5.
        int pos = c.barMax > c.barMin ? bar->sliderPosition() : c.barMin;
        SendScroll(dialog, c, ScrollThumbPosition, pos);
        if (!dialog->destroyed) ShowBarState(c);
    });
}

// Track bars keep the position the user moved them to, as the procedure reads
// it while handling the message.
void ConnectTrackBar(HWindow dialog, int index, QSlider* slider) {
    // Unlike scroll bars, a track bar's position lives in the slider. The procedure reads it back
    // through BarPos while handling the message.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, [dialog, index, slider](int action) {
        Control& c = ControlOf(dialog, index);
        bool known = false;
        int code = ScrollCodeOf(action, &known);
        if (!known) return;
        // The value is still the position from before the action, because Qt has only moved the
        // slider position so far.
        int before = slider->value();
        {
            QSignalBlocker block(slider);
            // The proposed position is committed as the value quietly, so the procedure sees the
            // new position when it reads it back.
            slider->setValue(slider->sliderPosition());
        }
        // A move without a pressed thumb comes from the wheel and is sent as a line step in the
        // turn's direction.
        if (action == QAbstractSlider::SliderMove && !slider->isSliderDown()) code = WheelCode(slider, before);
        SendScroll(dialog, c, code, slider->value());
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, [dialog, index, slider]() {
        // A finished drag reports the slider's final value as the thumb position.
        SendScroll(dialog, ControlOf(dialog, index), ScrollThumbPosition, slider->value());
    });
}

void SendCommand(HWindow dialog, int id, int notify) {
    // The control id and the notification code are packed together into the command's first
    // parameter.
    Deliver(dialog, MsgCommand, MakeWParam((uint32_t)id, (uint32_t)notify), 0);
}

QWidget* MakeStatic(HWindow dialog, int index, const ControlTemplate& t, QWidget* parent) {
    StaticWidget* w = new StaticWidget(dialog, index, parent);
    w->text = FromWide(t.text);
    // Without StyleNotify, the static lets clicks through and so never sends a clicked
    // notification.
    if (!(t.style & StyleNotify)) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

QWidget* MakeEdit(HWindow dialog, const ControlTemplate& t, QWidget* parent) {
    QLineEdit* w = new QLineEdit(parent);
    w->setText(FromWide(t.text));
    // Right alignment wins over centring here.
    w->setAlignment((t.style & StyleRight) ? Qt::AlignRight : (t.style & StyleCenter) ? Qt::AlignHCenter : Qt::AlignLeft);
    // Only StyleBorder gives the edit a frame. Both forms have a white background and no padding.
    w->setStyleSheet((t.style & StyleBorder) ? "QLineEdit { border: 1px solid black; padding: 0px; background: white; }"
                                             : "QLineEdit { border: none; padding: 0px; background: white; }");
    int id = t.id;
    // textEdited fires only for changes made by the user, not for setText. Program-side text
    // changes therefore send no EditChange.
    QObject::connect(w, &QLineEdit::textEdited, [dialog, id]() { SendCommand(dialog, id, NotifyEditChange); });
    return w;
}

QWidget* MakeCheckBox(HWindow dialog, const ControlTemplate& t, QWidget* parent) {
    QCheckBox* w = new QCheckBox(FromWide(t.text), parent);
    int id = t.id;
    // clicked fires for user clicks and for click(), not for setChecked. The record is found by id
    // when the click happens.
    QObject::connect(w, &QCheckBox::clicked, [dialog, id](bool checked) { CheckedByUser(dialog, *FindControl(dialog, id), checked); });
    return w;
}

QWidget* MakeDropList(HWindow dialog, const ControlTemplate& t, QWidget* parent) {
    QComboBox* w = new QComboBox(parent);
    // The template height covers the dropped-down list. Rows are what remains below the closed box
    // at 16 pixels each, with at least 4. For example, 100 pixels left over gives 6 rows.
    int rows = (DialogUnitsToPixelsY(t.cy, dialog->tpl->fontSize) - DropListHeight) / 16;
    w->setMaxVisibleItems(std::max(rows, 4));
    int id = t.id;
    // activated fires only when the user picks an entry, not when setCurrentIndex is called.
    QObject::connect(w, QOverload<int>::of(&QComboBox::activated), [dialog, id]() { SendCommand(dialog, id, NotifySelChange); });
    return w;
}

QWidget* MakeButton(HWindow dialog, const ControlTemplate& t, QWidget* parent) {
    ButtonWidget* w = new ButtonWidget((t.style & StyleMultiline) != 0, parent);
    w->setText(FromWide(t.text));
    // Auto-default is off, so focus moving onto a button does not make it the default. Only
    // StyleDefault does.
    w->setAutoDefault(false);
    w->setDefault((t.style & StyleDefault) != 0);
    int id = t.id;
    QObject::connect(w, &QPushButton::clicked, [dialog, id]() { SendCommand(dialog, id, NotifyClicked); });
    return w;
}

QWidget* MakeTab(HWindow dialog, const ControlTemplate& t, QWidget* parent) {
    TabWidget* w = new TabWidget(parent);
    int id = t.id;
    // currentChanged also fires for program-side changes, so the program-side tab calls block it.
    // The notification goes out as MsgNotify with the id and the code.
    QObject::connect(w->bar, &QTabBar::currentChanged, [dialog, id]() {
        Deliver(dialog, MsgNotify, (uintptr_t)id, NotifyTabSelChange);
    });
    return w;
}

QWidget* MakeBar(HWindow dialog, int index, const ControlTemplate& t, QWidget* parent) {
    if (t.kind == CtlProgress) {
        QProgressBar* w = new QProgressBar(parent);
        // A progress bar always spans 0..100, with its percentage text hidden.
        w->setRange(0, 100);
        w->setValue(0);
        w->setTextVisible(false);
        return w;
    }
    if (t.kind == CtlTrackBar) {
        QSlider* w = new QSlider(Qt::Horizontal, parent);
        // The default range and page step match what BarSetRange gives for 0..100, which is a
        // fifth of the span.
        w->setRange(0, 100);
        w->setPageStep(20);
        ConnectTrackBar(dialog, index, w);
        return w;
    }
    QScrollBar* w = new QScrollBar(t.kind == CtlVScrollBar ? Qt::Vertical : Qt::Horizontal, parent);
    // The scroll bar's range is set later, by ShowBarState in CreateControls.
    w->setPageStep(1);
    w->setContextMenuPolicy(Qt::NoContextMenu);
    w->setFocusPolicy(Qt::NoFocus);
    ConnectScrollBar(dialog, index, w);
    return w;
}

QWidget* MakeControlWidget(HWindow dialog, int index, const ControlTemplate& t, QWidget* parent) {
    // Any kind not listed goes to MakeBar, which makes a scroll bar for anything other than a
    // progress bar or a track bar.
    switch (t.kind) {
    case CtlStatic: return MakeStatic(dialog, index, t, parent);
    case CtlEdit: return MakeEdit(dialog, t, parent);
    case CtlCheckBox: return MakeCheckBox(dialog, t, parent);
    case CtlDropList: return MakeDropList(dialog, t, parent);
    case CtlPushButton: return MakeButton(dialog, t, parent);
    case CtlGroupBox: {
        GroupWidget* w = new GroupWidget(parent);
        w->text = FromWide(t.text);
        return w;
    }
    case CtlTab: return MakeTab(dialog, t, parent);
    default: return MakeBar(dialog, index, t, parent);
    }
}

QRect ControlGeometry(const ControlTemplate& t, int font) {
    // Positions and sizes are converted from dialog units at the template's font size.
    int h = DialogUnitsToPixelsY(t.cy, font);
    if (t.kind == CtlDropList) h = DropListHeight;  // the template gives the dropped-down height
    return QRect(DialogUnitsToPixelsX(t.x, font), DialogUnitsToPixelsY(t.y, font), DialogUnitsToPixelsX(t.cx, font), h);
}

template <class W>
W* WidgetAs(HWindow dialog, int id, ControlKind kind) {
    Control* c = FindControl(dialog, id);
    if (!c || c->kind != kind) return nullptr;
    return static_cast<W*>(c->widget);
}

// Only track bars and scroll bars pass. The Bar calls therefore leave progress bars and every
// other kind alone.
Control* BarControl(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    if (!c || (c->kind != CtlTrackBar && !IsScrollBar(*c))) return nullptr;
    return c;
}

// Each newline becomes the two characters backslash and n, so a control always takes exactly one
// dump line.
QString EscapeLines(QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\\n")); }

}  // namespace

// ---------------------------------------------------------------------------
// Creation and lookup

void CreateControls(HWindow dialog) {
    const DialogTemplate* tpl = dialog->tpl;
    // A template without a control array yields no controls, whatever its count says.
    int count = tpl->controls ? tpl->controlCount : 0;
    dialog->controls.reserve((size_t)count);
    for (int i = 0; i < count; i++) {
        const ControlTemplate& t = tpl->controls[i];
        Control c{};
        c.id = t.id;
        c.kind = t.kind;
        c.style = t.style;
        // The record goes in before its widget is made, so index i already names it when the
        // widget's handlers look it up.
        dialog->controls.push_back(c);
        QWidget* w = MakeControlWidget(dialog, i, t, dialog->client);
        Control& made = dialog->controls.back();
        made.widget = w;
        // The box stays the template's box even when LayoutStatic then widens a static's widget
        // past it.
        made.box = ControlGeometry(t, tpl->fontSize);
        w->setGeometry(made.box);
        if (made.kind == CtlStatic) LayoutStatic(made);
        // A zeroed record shows an empty range, which ShowBarState turns into the Qt range 0..1.
        if (IsScrollBar(made)) ShowBarState(made);
    }
    // Frames and tab controls lie behind the controls drawn over them,
    // wherever they stand in the template.
    for (Control& c : dialog->controls) {
        // Tabs are lowered first and group boxes after them. Group boxes therefore end lowest,
        // then tabs, then all other controls.
        if (c.kind == CtlTab) c.widget->lower();
    }
    for (Control& c : dialog->controls) {
        if (c.kind == CtlGroupBox) c.widget->lower();
    }
}

// This is a linear search. With duplicate ids the first record wins. A null dialog or an unknown
// id gives null.
Control* FindControl(HWindow dialog, int id) {
    if (!dialog) return nullptr;
    for (Control& c : dialog->controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

ControlRecord* ControlRecordOf(HWindow dialog, int id) { return FindControl(dialog, id); }

void ShowBarState(HWindow, ControlRecord& bar) { ShowBarState(static_cast<Control&>(bar)); }

// The record already holds the new state, and this copies one changed field onto the widget.
void MirrorControl(HWindow dialog, ControlRecord& control, ControlChange change) {
    Control& c = static_cast<Control&>(control);
    switch (change) {
    case ChangedVisible:
        c.widget->setVisible(c.visible);
        // A static that becomes visible is asked for its colours at once.
        if (c.visible) AskStaticColor(dialog, c);
        break;
    case ChangedEnabled: c.widget->setEnabled(c.enabled); break;
    case ChangedCheck: {
        // Blocking keeps the program-side check change from emitting the check box's own signals.
        QSignalBlocker block(c.widget);
        static_cast<QCheckBox*>(c.widget)->setChecked(c.checked);
        break;
    }
    case ChangedEditLimit: static_cast<QLineEdit*>(c.widget)->setMaxLength(c.editLimit); break;
    case ChangedProgress: static_cast<QProgressBar*>(c.widget)->setValue(c.barPos); break;
    case ChangedTicks: {
        QSlider* s = static_cast<QSlider*>(c.widget);
        // Ticks are drawn below only for a positive frequency. The interval is never under 1.
        s->setTickPosition(c.tickFrequency > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
        s->setTickInterval(std::max(c.tickFrequency, 1));
        break;
    }
    }
}

void AskStaticColors(HWindow dialog, const Rect& area) {
    // The area's right and bottom edges are exclusive. For example, left 0 and right 10 give a
    // width of 10.
    QRect part(area.left, area.top, area.right - area.left, area.bottom - area.top);
    for (Control& c : dialog->controls) {
        if (c.kind == CtlStatic && c.box.intersects(part)) AskStaticColor(dialog, c);
    }
}

// ---------------------------------------------------------------------------
// Texts, visibility, check boxes

void SetControlText(HWindow dialog, int id, const wchar_t* text) {
    // Unknown ids are ignored. Signals are blocked, so new text sends no notification. Drop lists,
    // tabs and bars take no text.
    Control* c = FindControl(dialog, id);
    if (!c) return;
    QString s = FromWide(text);
    QSignalBlocker block(c->widget);
    switch (c->kind) {
    case CtlStatic:
        static_cast<StaticWidget*>(c->widget)->text = s;
        // A one-line static's widget width depends on its text, so it is laid out again.
        LayoutStatic(*c);
        break;
    case CtlGroupBox: static_cast<GroupWidget*>(c->widget)->text = s; break;
    case CtlEdit: static_cast<QLineEdit*>(c->widget)->setText(s); break;
    case CtlCheckBox:
    case CtlPushButton: static_cast<QAbstractButton*>(c->widget)->setText(s); break;
    default: break;
    }
    // Statics and group boxes paint their own text, so they need a repaint to show it.
    c->widget->update();
}

static QString ControlText(const Control& c) {
    switch (c.kind) {
    case CtlStatic: return static_cast<StaticWidget*>(c.widget)->text;
    case CtlGroupBox: return static_cast<GroupWidget*>(c.widget)->text;
    case CtlEdit: return static_cast<QLineEdit*>(c.widget)->text();
    case CtlCheckBox:
    case CtlPushButton: return static_cast<QAbstractButton*>(c.widget)->text();
    // A drop list gives the text of its current entry, which is empty when nothing is selected.
    case CtlDropList: return static_cast<QComboBox*>(c.widget)->currentText();
    default: return QString();
    }
}

int GetControlText(HWindow dialog, int id, wchar_t* buffer, int capacity) {
    Control* c = FindControl(dialog, id);
    // An unknown id copies an empty string, so the buffer is still filled and CopyToWide's result
    // is returned.
    if (!c) return CopyToWide(QString(), buffer, capacity);
    return CopyToWide(ControlText(*c), buffer, capacity);
}

// ---------------------------------------------------------------------------
// Drop-down lists

void ListReset(HWindow dialog, int id) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    if (!w) return;
    QSignalBlocker block(w);
    // Clearing the entries is blocked too, so the emptied selection sends nothing.
    w->clear();
}

void ListAdd(HWindow dialog, int id, const wchar_t* text) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    if (!w) return;
    QSignalBlocker block(w);
    // A combo box that gets its first entry selects it on its own. Restoring the earlier index,
    // such as -1, undoes that.
    int selected = w->currentIndex();
    w->addItem(FromWide(text));
    w->setCurrentIndex(selected);  // adding never selects, as in a plain list
}

void ListSelect(HWindow dialog, int id, int index) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    if (!w) return;
    QSignalBlocker block(w);
    // An out-of-range index clears the selection instead of being ignored.
    w->setCurrentIndex(index >= 0 && index < w->count() ? index : -1);
}

int ListSelection(HWindow dialog, int id) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    // Returns -1 both for no selection and for an id that is not a drop list.
    return w ? w->currentIndex() : -1;
}

int ListCount(HWindow dialog, int id) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    return w ? w->count() : 0;
}

int ListItemText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    // An index outside the list, or an id that is not a drop list, gives empty text.
    QString text = (w && index >= 0 && index < w->count()) ? w->itemText(index) : QString();
    return CopyToWide(text, buffer, capacity);
}

// ---------------------------------------------------------------------------
// Tab controls

static QTabBar* TabBarOf(HWindow dialog, int id) {
    // Returns null unless the id names a tab control.
    TabWidget* w = WidgetAs<TabWidget>(dialog, id, CtlTab);
    return w ? w->bar : nullptr;
}

void TabDeleteAll(HWindow dialog, int id) {
    QTabBar* bar = TabBarOf(dialog, id);
    if (!bar) return;
    // Removing tabs changes the current index, which must not notify the procedure.
    QSignalBlocker block(bar);
    while (bar->count() > 0) bar->removeTab(bar->count() - 1);
}

void TabInsert(HWindow dialog, int id, int position, const wchar_t* text) {
    QTabBar* bar = TabBarOf(dialog, id);
    if (!bar) return;
    QSignalBlocker block(bar);
    // The position is clamped to the tab count. With 3 tabs, position 10 appends and -2 inserts
    // first.
    bar->insertTab(std::clamp(position, 0, bar->count()), FromWide(text));
    TabWidget* w = static_cast<TabWidget*>(bar->parentWidget());
    // This repeats resizeEvent's layout, because the bar's hinted height can change with new tabs
    // and no resize event follows.
    bar->setGeometry(0, 0, w->width(), std::min(bar->sizeHint().height(), w->height()));
}

void TabSelect(HWindow dialog, int id, int index) {
    QTabBar* bar = TabBarOf(dialog, id);
    // An out-of-range index leaves the selection as it is.
    if (!bar || index < 0 || index >= bar->count()) return;
    QSignalBlocker block(bar);
    bar->setCurrentIndex(index);
}

int TabSelection(HWindow dialog, int id) {
    QTabBar* bar = TabBarOf(dialog, id);
    return bar ? bar->currentIndex() : -1;
}

int TabCount(HWindow dialog, int id) {
    QTabBar* bar = TabBarOf(dialog, id);
    return bar ? bar->count() : 0;
}

int TabText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity) {
    QTabBar* bar = TabBarOf(dialog, id);
    QString text = (bar && index >= 0 && index < bar->count()) ? bar->tabText(index) : QString();
    return CopyToWide(text, buffer, capacity);
}

// ---------------------------------------------------------------------------
// Progress, track and scroll bars

void BarSetRange(HWindow dialog, int id, int min, int max, bool redraw) {
    Control* c = BarControl(dialog, id);
    if (!c) return;
    if (c->kind == CtlTrackBar) {
        QSlider* s = static_cast<QSlider*>(c->widget);
        QSignalBlocker block(s);
        // A maximum below the minimum gives the empty range min..min.
        s->setRange(min, std::max(min, max));
        // The page step is a fifth of the span but at least 1. For example, 0..100 gives 20 and
        // 0..3 gives 1.
        s->setPageStep(std::max(1, (max - min) / 5));
    } else {
        c->barMin = min;
        c->barMax = max;
        // The recorded position is pulled into the new range. An empty range puts it at the
        // minimum.
        c->barPos = max > min ? std::clamp(c->barPos, min, max) : min;
        ShowBarState(*c);
    }
    if (redraw) c->widget->update();
}

void BarSetPos(HWindow dialog, int id, int pos, bool redraw) {
    Control* c = BarControl(dialog, id);
    if (!c) return;
    if (c->kind == CtlTrackBar) {
        QSlider* s = static_cast<QSlider*>(c->widget);
        QSignalBlocker block(s);
        // The slider clamps the value to its own range.
        s->setValue(pos);
    } else {
        // For example, with the range 0..10, position 15 becomes 10.
        c->barPos = c->barMax > c->barMin ? std::clamp(pos, c->barMin, c->barMax) : c->barMin;
        ShowBarState(*c);
    }
    if (redraw) c->widget->update();
}

int BarPos(HWindow dialog, int id) {
    Control* c = BarControl(dialog, id);
    if (!c) return 0;
    // A track bar's position is the slider's value. A scroll bar's is the record's.
    if (c->kind == CtlTrackBar) return static_cast<QSlider*>(c->widget)->value();
    return c->barPos;
}

void BarRange(HWindow dialog, int id, int* min, int* max) {
    Control* c = BarControl(dialog, id);
    // Unknown ids and non-bar controls report 0..0. Either output pointer may be null.
    int lo = 0, hi = 0;
    if (c && c->kind == CtlTrackBar) {
        lo = static_cast<QSlider*>(c->widget)->minimum();
        hi = static_cast<QSlider*>(c->widget)->maximum();
    } else if (c) {
        lo = c->barMin;
        hi = c->barMax;
    }
    if (min) *min = lo;
    if (max) *max = hi;
}

// ---------------------------------------------------------------------------
// Test seams that read or work the controls as a user would

std::wstring ControlDumpText(const Control& c) {
    QString text;
    switch (c.kind) {
    case CtlCheckBox: text = c.checked ? "[x]" : "[ ]"; break;
    case CtlTab: {
        QTabBar* bar = static_cast<TabWidget*>(c.widget)->bar;
        text = bar->currentIndex() >= 0 ? bar->tabText(bar->currentIndex()) : QString();
        break;
    }
    // The span is always written as 0..100. A negative value is shown as 0.
    case CtlProgress: text = QString("%1 0..100").arg(std::max(static_cast<QProgressBar*>(c.widget)->value(), 0)); break;
    case CtlTrackBar: {
        QSlider* s = static_cast<QSlider*>(c.widget);
        text = QString("%1 %2..%3").arg(s->value()).arg(s->minimum()).arg(s->maximum());
        break;
    }
    case CtlHScrollBar:
    case CtlVScrollBar: text = QString("%1 %2..%3").arg(c.barPos).arg(c.barMin).arg(c.barMax); break;
    default: text = ControlText(c); break;
    }
    return EscapeLines(text).toStdWString();
}

std::vector<std::wstring> DumpControls(HWindow window) {
    std::vector<std::wstring> lines;
    if (!window) return lines;
    for (const Control& c : window->controls) {
        // Each line is the control's id, a tab, and its dump text.
        lines.push_back(std::to_wstring(c.id) + L"\t" + ControlDumpText(c));
    }
    return lines;
}

Rect ControlRect(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    // Unknown ids give an all-zero rectangle. Otherwise this is the template box with exclusive
    // right and bottom edges.
    if (!c) return Rect{0, 0, 0, 0};
    const QRect& g = c->box;
    return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// Works a control through its Qt signal path, so a tap behaves as a real one:
// a disabled control does nothing.
void TapControlWidget(HWindow dialog, Control* c) {
    if (!c->widget->isEnabled()) return;
    switch (c->kind) {
    case CtlPushButton:
    // click() toggles a check box and emits clicked, so the same handlers run as for a mouse
    // click.
    case CtlCheckBox: static_cast<QAbstractButton*>(c->widget)->click(); break;
    case CtlStatic:
        // A static notifies only with StyleNotify, the same as a real click.
        if (c->style & StyleNotify) SendCommand(dialog, c->id, NotifyClicked);
        break;
    // The tab notification is sent without changing the selection. The same goes for the drop list
    // below.
    case CtlTab: Deliver(dialog, MsgNotify, (uintptr_t)c->id, NotifyTabSelChange); break;
    case CtlDropList: SendCommand(dialog, c->id, NotifySelChange); break;
    default: break;
    }
}

void TapControl(HWindow dialog, int id) {
    Control* c = FindControl(dialog, id);
    if (c) TapControlWidget(dialog, c);
}

void SelectTab(HWindow dialog, int id, int index) {
    QTabBar* bar = TabBarOf(dialog, id);
    if (!bar || index < 0 || index >= bar->count()) return;
    // Setting the current tab again emits no currentChanged, so the notification is sent directly.
    if (bar->currentIndex() == index) {
        Deliver(dialog, MsgNotify, (uintptr_t)id, NotifyTabSelChange);
        return;
    }
    // This moves a different tab into place and lets the user-side signal notify.
    bar->setCurrentIndex(index);  // notifies through currentChanged
}

void SelectListEntry(HWindow dialog, int id, int index) {
    QComboBox* w = WidgetAs<QComboBox>(dialog, id, CtlDropList);
    if (!w || index < 0 || index >= w->count()) return;
    {
        // The entry is set quietly, then exactly one SelChange follows.
        QSignalBlocker block(w);
        w->setCurrentIndex(index);
    }
    SendCommand(dialog, id, NotifySelChange);
}

void TypeText(HWindow dialog, int id, const wchar_t* text) {
    QLineEdit* w = WidgetAs<QLineEdit>(dialog, id, CtlEdit);
    if (!w) return;
    {
        // The whole text is replaced quietly and then one EditChange is sent, unlike TypeKeys,
        // which gives one per character.
        QSignalBlocker block(w);
        w->setText(FromWide(text));
    }
    SendCommand(dialog, id, NotifyEditChange);
}

void TypeKeys(HWindow dialog, int id, const wchar_t* text) {
    QLineEdit* w = WidgetAs<QLineEdit>(dialog, id, CtlEdit);
    if (!w) return;
    // Key events go to the edit as they would to a focused field.
    w->setFocus(Qt::OtherFocusReason);
    for (QChar ch : FromWide(text)) {
        // Each character is a press only. Its key code is the upper-case character's code and its
        // text is the character itself. QLineEdit inserts it and emits textEdited, so each
        // character sends an EditChange.
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// What the bar itself sends for a line or page step, or for its thumb
// dragged to one end and let go (ScrollTop, ScrollBottom).
void MoveTrackBar(HWindow dialog, int id, int pos) {
    QSlider* s = WidgetAs<QSlider>(dialog, id, CtlTrackBar);
    if (!s) return;
    {
        QSignalBlocker block(s);
        // The slider clamps the position, and the clamped value is what gets sent. For example,
        // 150 in the range 0..100 sends 100.
        s->setValue(pos);
    }
    SendScroll(dialog, *FindControl(dialog, id), ScrollThumbPosition, s->value());
}

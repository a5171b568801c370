// zv: utf-8 literals
// The date and time picker over the toolkit's date editor.
#include <cmath>

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QMouseEvent>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ControlsQt.h"

namespace {
// 30 December 1899, as a constant: no code runs for it before main.
constexpr QDate Epoch = QDate::fromJulianDay(2415019);

QDateTime ToQt(TDateTime v) {
    const double days = std::floor(double(v));
    const qint64 ms = qint64(std::llround((double(v) - days) * 86400000.0));
    return QDateTime(Epoch.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms % 86400000)));
}

// The reverse of ToQt, exact only to the millisecond, so a value that has been through the widget
// may differ slightly from the one pushed.
TDateTime FromQt(const QDateTime& d) {
    const double days = double(Epoch.daysTo(d.date()));
    return TDateTime(days + d.time().msecsSinceStartOfDay() / 86400000.0);
}
}  // namespace

// Carries the toolkit's signals into the picker's private state: Edited for the field, Picked for
// the calendar.
struct TDateTimePickerLink {
    // Null while the picker has no widget; callers must test it.
    static QDateTimeEdit* Edit(const TDateTimePicker* p) {
        return qobject_cast<QDateTimeEdit*>(p->Widget());
    }
    static void Picked(TDateTimePicker* p);
    static void Edited(TDateTimePicker* p, const QDateTime& d) {
        // PushValue is writing the field: the value came from the picker, so it is neither read
        // back nor announced.
        if (p->pushing_) return;
        TDateTime v = FromQt(d);
        // The field edits one part; the other part is the picker's own.
        if (p->kind_ == dtkDate) v = TDateTime(std::floor(double(v)) + (double(p->value_) - std::floor(double(p->value_))));
        else v = TDateTime(std::floor(double(p->value_)) + (double(v) - std::floor(double(v))));
        if (double(v) == double(p->value_)) return;
        // Stored directly, not through SetDateTime: the field already shows it. It is set before
        // Change so that OnChange reads the new value.
        p->value_ = v;
        p->checked_ = true;
        RunGuarded(p, [p] { p->Change(); });
    }
};

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner), value_(Now()) {
    SetBounds(0, 0, 186, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

TDateTimePicker::~TDateTimePicker() = default;

// A change by code calls Change as an edit does, but just once, since PushValue keeps the field's
// own signal out.
void TDateTimePicker::SetDateTime(TDateTime Value) {
    if (double(Value) == double(value_)) return;
    value_ = Value;
    PushValue();
    Change();
}

TDateTime TDateTimePicker::Date() const { return TDateTime(std::floor(double(value_))); }

// Keeps the time of day: with 44000.5 held, setting 45000.75 gives 45000.5.
void TDateTimePicker::SetDate(TDateTime Value) {
    SetDateTime(TDateTime(std::floor(double(Value)) + double(Time())));
}

TDateTime TDateTimePicker::Time() const {
    return TDateTime(double(value_) - std::floor(double(value_)));
}

// Keeps the day and drops the days in Value: with 44000.5 held, setting 1.25 gives 44000.25.
void TDateTimePicker::SetTime(TDateTime Value) {
    SetDateTime(TDateTime(double(Date()) + (double(Value) - std::floor(double(Value)))));
}

void TDateTimePicker::SetKind(TDateTimeKind Value) {
    if (Value == kind_) return;
    kind_ = Value;
    // InitWidget picks the display format and the calendar by kind, so an existing widget has to
    // be made again.
    if (HandleAllocated()) RecreateWnd();
}

void TDateTimePicker::SetDateMode(TDTDateMode Value) {
    if (Value == dateMode_) return;
    dateMode_ = Value;
    if (HandleAllocated()) RecreateWnd();
}

void TDateTimePicker::SetFormat(const AnsiString& Value) {
    format_ = Value;
    PushValue();
}

void TDateTimePicker::SetDroppedDown(bool Value) {
    // Only a date field in combo mode has a calendar to drop.
    if (Value && (kind_ != dtkDate || dateMode_ != dmComboBox)) return;
    if (Value == dropped_) return;
    // Set before the widget is touched, so that a nested call with the same value returns above.
    dropped_ = Value;
    if (QDateTimeEdit* e = TDateTimePickerLink::Edit(this); e && e->calendarPopup()) {
        // The toolkit drops its calendar on F4; the key goes to the widget past our filter.
        QCalendarWidget* cal = e->calendarWidget();
        if (Value && !(cal && cal->isVisible())) {
            // The toolkit drops its calendar on a press of the arrow; the press goes to the
            // widget past our filter.
            const QPointF at(e->width() - 4, e->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, at, e->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject*>(e)->event(&press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, e->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            static_cast<QObject*>(e)->event(&release);
        } else if (!Value && cal && cal->window() != e->window()) {
            // Hidden only when the calendar has a window of its own; otherwise this would hide the
            // form holding the picker.
            cal->window()->hide();
        }
    }
    // The events follow the change of state, even when there is no widget yet.
    if (Value) {
        if (OnDropDown) OnDropDown(this);
    } else if (OnCloseUp) {
        OnCloseUp(this);
    }
}

// Built from the value, not read from the widget, so it works without one; a format set here wins
// over the kind's default.
AnsiString TDateTimePicker::GetText() const {
    if (!format_.empty()) return FormatDateTime(format_, value_);
    return kind_ == dtkDate ? DateToStr(value_) : TimeToStr(value_);
}

// The picker's own handler runs first, then the parent gets the notification. The header lives on
// the stack, so the parent may use it only during the call.
void TDateTimePicker::Change() {
    if (OnChange) OnChange(this);
    if (TWinControl* p = Parent()) {
        NMHDR hdr;
        hdr.hwndFrom = HandleAllocated() ? Handle() : nullptr;
        hdr.code = DTN_DATETIMECHANGE;
        p->Perform(WM_NOTIFY, 0, LPARAM(&hdr));
    }
}

void TDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
    // The base goes first: if it clears Key, nothing below matches.
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_F4 || (Key == VK_DOWN && Shift.Contains(ssAlt))) {
        SetDroppedDown(!dropped_);
        Key = 0;
    } else if (dropped_ && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        // The keys close the calendar first; the field keeps them.
        SetDroppedDown(false);
        Key = 0;
    }
}

bool TDateTimePicker::WantsKey(Word Key, TShiftState Shift) const {
    switch (Key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return true;
    // Wanted only while the calendar is down, when KeyDown uses them to close it.
    case VK_RETURN: case VK_ESCAPE: return dropped_;
    default: return TWinControl::WantsKey(Key, Shift);
    }
}

QWidget* TDateTimePicker::CreateWidget(QWidget* ParentWidget) {
    auto* e = new QDateTimeEdit(ParentWidget);
    // With the widget as context, the connection ends with it, and a recreated widget gets its
    // own.
    QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e,
                     [this](const QDateTime& d) { TDateTimePickerLink::Edited(this, d); });
    return e;
}

// Goes through SetDroppedDown so that dropped_ is reset and OnCloseUp runs.
void TDateTimePickerLink::Picked(TDateTimePicker* p) {
    // A day clicked in the calendar closes it.
    if (p->dropped_) p->SetDroppedDown(false);
}

void TDateTimePicker::InitWidget() {
    TWinControl::InitWidget();
    QDateTimeEdit* e = TDateTimePickerLink::Edit(this);
    if (!e) return;
    // Must come before the calendar is asked for: the toolkit has none to give while the popup is
    // off.
    e->setCalendarPopup(kind_ == dtkDate && dateMode_ == dmComboBox);
    if (QCalendarWidget* cal = e->calendarPopup() ? e->calendarWidget() : nullptr)
        QObject::connect(cal, &QCalendarWidget::clicked, e, [this] { TDateTimePickerLink::Picked(this); });
    e->setDisplayFormat(kind_ == dtkDate ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("HH:mm:ss"));
    // The value outlives the widget; pushing it last makes a new or recreated field show it.
    PushValue();
}

void TDateTimePicker::PushValue() {
    QDateTimeEdit* e = TDateTimePickerLink::Edit(this);
    if (!e) return;
    // The toolkit emits dateTimeChanged inside setDateTime; without the flag Edited could store
    // the rounded value and call Change again.
    pushing_ = true;
    e->setDateTime(ToQt(value_));
    pushing_ = false;
}

// zv: utf-8 literals
// Combo box and list box: items as string lists bound to the Qt list.
#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStylePainter>
#include <QValidator>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"

#include <deque>
#include <map>
#include <utility>

// ---- Item lists ---------------------------------------------------------------------------------
class TComboItems : public TStringList {
public:
    explicit TComboItems(TCustomComboBox* combo) : combo_(combo) {}
    AnsiString ClassName() const override { return "TComboBoxStrings"; }

protected:
    // While an update batch is open UpdateCount is above zero and the widget stays as it is, so a
    // loop of many additions costs one rebuild at its end and not one per item.
    void Changed() override {
        TStringList::Changed();
        if (UpdateCount() == 0) combo_->ItemsChanged();
    }

private:
    // Not owned. The combo owns this list through items_, so the pointer holds for as long as the
    // list lives.
    TCustomComboBox* combo_;
};

class TListItems : public TStringList {
public:
    explicit TListItems(TCustomListBox* list) : list_(list) {}
    AnsiString ClassName() const override { return "TListBoxStrings"; }

protected:
    // Same scheme as TComboItems: a change outside an update batch makes the list box refill its
    // widget at once.
    void Changed() override {
        TStringList::Changed();
        if (UpdateCount() == 0) list_->ItemsChanged();
    }

private:
    TCustomListBox* list_;
};

namespace {
class TZvComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Hooks that CreateWidget fills in. Each is tested before its call, so a box without them
    // behaves as a plain QComboBox.
    std::function<void()> OnDropDown, OnCloseUp, OnPainted;
    // Set for owner-drawn styles: paints the box's field (its rect) after the frame and button.
    std::function<void(QPainter*, const QRect&)> OnPaintField;
    // The painter made here lives in the inner block and is gone before OnPainted runs. That order
    // matters: OnPainted opens a QPainter of its own on this widget, and Qt allows one active
    // painter per device.
    void paintEvent(QPaintEvent* e) override {
        if (OnPaintField) {
            QStylePainter painter(this);
            QStyleOptionComboBox opt;
            initStyleOption(&opt);
            opt.currentText.clear();
            opt.currentIcon = QIcon();
            painter.drawComplexControl(QStyle::CC_ComboBox, opt);
            OnPaintField(&painter, style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                           QStyle::SC_ComboBoxEditField, this));
        } else {
            QComboBox::paintEvent(e);
        }
        if (OnPainted) OnPainted();
    }
    void showPopup() override {
        // The hook comes before Qt opens the list, so items that a handler adds or changes at this
        // point are already in the list when it appears.
        if (OnDropDown) OnDropDown();
        QComboBox::showPopup();
        listShown_ = true;
    }
    // The box hides its list on every hide of its own, list or not: only a list that was
    // shown closes up.
    void hidePopup() override {
        // Read before the base call, because afterwards the view is hidden and the answer lost.
        // The exchange also resets the flag, so a second hide straight after finds no flag and no
        // visible view and reports no further close-up.
        const bool shown = std::exchange(listShown_, false) || (view() && view()->isVisible());
        QComboBox::hidePopup();
        if (shown && OnCloseUp) OnCloseUp();
    }

private:
    bool listShown_ = false;
};
}  // namespace

struct TComboLink {
    // Null while the control has no widget; callers test for it and then work on the stored fields
    // alone.
    static QComboBox* Box(const TCustomComboBox* c) { return static_cast<QComboBox*>(c->Widget()); }

    // One row (Index -1: the box's field without a selection) on the box's canvas, with the
    // colours of the state, as the system prepares them before asking the owner.
    static void Paint(TCustomComboBox* c, QPainter* p, int Index, const TRect& Rect,
                      TOwnerDrawState State) {
        TCanvas* canvas = c->canvas_.get();
        canvas->Attach(p);
        // Detaches on each way out, an exception from the owner's drawing handler included, so
        // that canvas_ does not keep a painter that ends with the paint event.
        auto detach = ScopeExit([&] { canvas->Detach(); });
        // Font and brush are set afresh for each row, so what a handler changes while drawing one
        // row does not carry over to the next. The highlight colours must come after, since Assign
        // would overwrite the font colour.
        canvas->Font()->Assign(c->Font());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(c->Color());
        if (State.Contains(odSelected)) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
        }
        // Without a valid item the owner is not asked: an Index of -1, or one at or past Count,
        // just gets the background colour.
        if (Index < 0 || Index >= c->items_->Count()) canvas->FillRect(Rect);
        else c->DrawItem(Index, Rect, State);
    }

    // The UTF-16 text of item i (0 <= i < Count).
    static const WideString& Shown(TCustomComboBox* c, int i) {
        // The size test must come first, as it keeps the index in the second test within shown_.
        // The second test finds an item whose 8-bit text has changed since shown_ was last built,
        // for example inside an open update batch. The reference returned points into shown_ and
        // ends with the next SyncShown.
        if (int(c->shown_.size()) != c->items_->Count() ||
            cp949::FromWide(c->shown_[std::size_t(i)]) != c->items_->Strings(i))
            c->SyncShown();
        return c->shown_[std::size_t(i)];
    }
    static void SetShown(TCustomComboBox* c, int i, const WideString& w) {
        // Called for its effect: it brings shown_ into step with the items, so that the write
        // below lands on an existing entry. The 8-bit form of w must equal item i, or the next
        // Shown call takes the entry for stale and rebuilds it from the item.
        Shown(c, i);
        c->shown_[std::size_t(i)] = w;
        if (auto* cb = Box(c); cb && i < cb->count()) cb->setItemText(i, ToQString(w));
    }
    // Item messages: -1 past the list, else the item's text (8-bit or wide) into LParam.
    static LRESULT ItemText(TCustomComboBox* c, TMessage& m, bool lengthOnly);
    static LRESULT AddItem(TCustomComboBox* c, TMessage& m, int at);
    static LRESULT FindExact(TCustomComboBox* c, TMessage& m);
    static void SetWideText(TCustomComboBox* c, const WideString& w);
    static bool Syncing(const TCustomComboBox* c) { return c->syncing_; }
    static bool StopsAtTab(const TCustomComboBox* c) { return c->InsertStopsAtTab(); }
    // Brings the stored text and selection up to date after TypeFromCode has changed the field,
    // then notifies as for a typed change. The selection becomes the item equal to the text, the
    // last one among duplicates, or -1. Both fields are set before Perform so that an OnChange
    // handler reads the new state.
    static void FieldEdited(TCustomComboBox* c) {
        auto* cb = Box(c);
        if (!cb || !cb->lineEdit()) return;
        c->text_ = FromQString(cb->lineEdit()->text());
        int exact = -1;
        for (int i = 0; i < c->items_->Count(); ++i)
            if (c->items_->Strings(i) == c->text_) exact = i;
        c->itemIndex_ = exact;
        c->Perform(CN_COMMAND, WPARAM(CBN_EDITCHANGE) << 16);
    }

    // The handler receives h by reference, preset to the common height, so one that leaves it
    // alone gets that height. Other styles skip the handler. A result of 0 or less is raised to 1.
    static int RowHeight(TCustomComboBox* c, int Index) {
        int h = c->itemHeight_;
        if (c->style_ == csOwnerDrawVariable && c->OnMeasureItem) c->OnMeasureItem(c, Index, h);
        return std::max(1, h);
    }
};

namespace {
// The edit field's filter: text the user inserts (a paste, a drop) is cut at its first line
// end, as a one-line edit's is, so that the field never holds a line end it does not show.
class TComboFieldValidator : public QValidator {
public:
    TComboFieldValidator(TCustomComboBox* combo, QObject* parent) : QValidator(parent), combo_(combo) {}
    // The field's text as of its last change, written by the textChanged connection in InitWidget
    // and handed to CutInsertedText beside the new input. It is mutable because validate is const.
    mutable QString prev;
    State validate(QString& input, int& pos) const override {
        // While the control itself fills the field, any text passes uncut; the filter is meant for
        // what the user inserts.
        if (TComboLink::Syncing(combo_)) return Acceptable;
        return CutInsertedText(input, pos, prev, TComboLink::StopsAtTab(combo_), 0) ? Acceptable : Invalid;
    }

private:
    TCustomComboBox* combo_;
};
}  // namespace

namespace {
// The rows of an owner-drawn list.
class TOwnerDrawRows : public QAbstractItemDelegate {
public:
    TOwnerDrawRows(TCustomComboBox* combo, QObject* parent) : QAbstractItemDelegate(parent), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        TOwnerDrawState state;
        // The selected row of the open list counts as the focused one too, so an owner that draws
        // a focus mark draws it there.
        if (opt.state & QStyle::State_Selected) state << odSelected << odFocused;
        if (!(opt.state & QStyle::State_Enabled)) state << odDisabled;
        RunGuarded(combo_, [&] { TComboLink::Paint(combo_, p, index.row(), FromQRect(opt.rect), state); });
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        // This height stands if the guarded call ends before it has set one.
        int h = 1;
        RunGuarded(combo_, [&] { h = TComboLink::RowHeight(combo_, index.row()); });
        return QSize(opt.rect.width(), h);
    }

private:
    TCustomComboBox* combo_;
};
}  // namespace

// ---- TCustomComboBox ----------------------------------------------------------------------------
TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TComboItems>(this)),
      canvas_(std::make_unique<TControlCanvas>(this)) {
    controlStyle_ = {csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(0, 0, 145, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

// The list widget reports selection changes while it goes away; drop it while this is
// still a combo box.
TCustomComboBox::~TCustomComboBox() {
    if (HandleAllocated()) DestroyHandle();
}

TStrings* TCustomComboBox::Items() const { return items_.get(); }
// Copies the strings of s into the combo's own list; s itself stays with the caller.
void TCustomComboBox::SetItems(TStrings* s) { items_->Assign(s); }

// The cast holds because the constructor puts a TComboItems, a TStringList, into items_.
bool TCustomComboBox::Sorted() const { return static_cast<TStringList*>(items_.get())->Sorted(); }
void TCustomComboBox::SetSorted(bool v) { static_cast<TStringList*>(items_.get())->SetSorted(v); }

QWidget* TCustomComboBox::CreateWidget(QWidget* ParentWidget) {
    auto* cb = new TZvComboBox(ParentWidget);
    // Without this Qt would add the field's text as a new row when Return is pressed, a row that
    // items_ knows nothing of, and the indexes of the two would no longer agree.
    cb->setInsertPolicy(QComboBox::NoInsert);
    // The widget's events become CN_COMMAND messages with the notification code in the high word
    // of WParam, as Windows sends them to a combo box's parent. WndProc takes the code out again
    // with WParamHi and calls the matching method.
    cb->OnDropDown = [this] { RunGuarded(this, [this] { Perform(CN_COMMAND, WPARAM(CBN_DROPDOWN) << 16); }); };
    cb->OnCloseUp = [this] { RunGuarded(this, [this] { Perform(CN_COMMAND, WPARAM(CBN_CLOSEUP) << 16); }); };
    // After Qt has drawn the box, the control may draw its own frame and button over it.
    cb->OnPainted = [this, cb] {
        RunGuarded(this, [this, cb] {
            QPainter p(cb);
            // A canvas for this one message, apart from canvas_. It travels in WParam as a device
            // context and is good until Perform returns, so a handler must not keep it.
            TCanvas canvas;
            canvas.Attach(&p);
            Perform(WM_NCPAINT, WPARAM(static_cast<HDC>(&canvas)));
            canvas.Detach();
        });
    };
    // Qt emits activated when the user picks a row, also when it is the row already chosen, but
    // not for setCurrentIndex. A selection set from code therefore raises no CBN_SELCHANGE by this
    // way.
    QObject::connect(cb, qOverload<int>(&QComboBox::activated), cb, [this, cb](int i) {
        if (syncing_) return;
        RunGuarded(this, [this, cb, i] {
            itemIndex_ = i;
            // Only an editable box needs text_ here; for the other styles GetText derives the text
            // from the item.
            if (cb->isEditable() && cb->lineEdit()) text_ = FromQString(cb->itemText(i));
            Perform(CN_COMMAND, WPARAM(CBN_SELCHANGE) << 16);
        });
    });
    return cb;
}

// Builds the widget's whole state from the stored fields, so it serves a first widget and a
// recreated one alike. syncing_ stays set throughout, which makes the signal handlers ignore
// changes that come from the filling itself. The line edit exists only once setEditable has run,
// so the work on it comes later.
void TCustomComboBox::InitWidget() {
    TWinControl::InitWidget();
    auto* cb = static_cast<TZvComboBox*>(Widget());
    syncing_ = true;
    bool editable = style_ == csDropDown || style_ == csSimple;
    cb->setEditable(editable);
    if (OwnerDrawn()) {
        // The delegate has the widget as its parent, so Qt deletes it together with the box.
        cb->setItemDelegate(new TOwnerDrawRows(this, cb));
        cb->OnPaintField = [this, cb](QPainter* p, const QRect& r) {
            TOwnerDrawState state{odComboBoxEdit};
            // The field looks selected when the box has the focus and its list is closed. While
            // the list is open, the highlight belongs to a row there.
            if (cb->hasFocus() && !DroppedDown()) state << odSelected << odFocused;
            if (!cb->isEnabled()) state << odDisabled;
            RunGuarded(this, [&] { TComboLink::Paint(this, p, itemIndex_, FromQRect(r), state); });
        };
    }
    cb->clear();
    SyncShown();
    // Filled from the UTF-16 texts and not from the 8-bit items, so that characters the code page
    // lacks survive a rebuild of the widget.
    for (const WideString& w : shown_) cb->addItem(ToQString(w));
    cb->setMaxVisibleItems(std::max(1, dropDownCount_));
    ApplyDropDownWidth();
    // Must follow the filling: Qt makes the first row added to an empty box the current one, so a
    // stored index of -1 would otherwise show as 0.
    cb->setCurrentIndex(itemIndex_);
    if (editable) {
        auto* v = new TComboFieldValidator(this, cb->lineEdit());
        cb->lineEdit()->setValidator(v);
        QObject::connect(cb->lineEdit(), &QLineEdit::textChanged, cb->lineEdit(), [v](const QString& t) { v->prev = t; });
        cb->setEditText(ToQString(text_));
        // textEdited reports the user's edits and not setEditText, so text set from code does not
        // come back as CBN_EDITCHANGE. The text is captured by value, which keeps it steady if a
        // handler changes the field.
        QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [this, cb](const QString& t) {
            if (!Attached(cb) || syncing_) return;
            RunGuarded(this, [this, t] {
                text_ = FromQString(t);
                // Typing clears the selection unless the text is an item.
                int exact = -1;
                for (int i = 0; i < items_->Count(); ++i)
                    if (items_->Strings(i) == text_) exact = i;
                itemIndex_ = exact;
                Perform(CN_COMMAND, WPARAM(CBN_EDITCHANGE) << 16);
            });
        });
    }
    syncing_ = false;
}

// Takes the widget's selection and text over into the fields from which InitWidget fills the next
// widget. Without a widget the stored values stand.
void TCustomComboBox::SaveWidgetState() {
    if (auto* cb = TComboLink::Box(this)) {
        itemIndex_ = cb->currentIndex();
        text_ = FromQString(cb->currentText());
    }
}

// Rebuilds shown_ so that entry i is the UTF-16 text of item i, reusing earlier texts whose 8-bit
// form matches. If shown_ holds A, B and the items have become A, X, B, then A and B are taken
// from the kept texts and X alone is converted from 8 bits. This is what lets characters outside
// the code page outlive an insertion or a sort.
void TCustomComboBox::SyncShown() {
    // The texts kept so far, by what their 8-bit form reads, first come first taken.
    std::map<AnsiString, std::deque<WideString>> kept;
    // The key is worked out while w still has its text; the move takes place inside push_back.
    // Texts that share one 8-bit form queue up and are handed out in their old order.
    for (WideString& w : shown_) kept[cp949::FromWide(w)].push_back(std::move(w));
    std::vector<WideString> next;
    next.reserve(std::size_t(items_->Count()));
    for (int i = 0; i < items_->Count(); ++i) {
        const AnsiString& s = items_->Strings(i);
        auto it = kept.find(s);
        if (it != kept.end() && !it->second.empty()) {
            next.push_back(std::move(it->second.front()));
            it->second.pop_front();
        } else {
            next.push_back(cp949::ToWide(s));
        }
    }
    shown_.swap(next);
}

void TCustomComboBox::ItemsChanged() {
    // An index past the new end means no selection. This has to precede the refill, which passes
    // itemIndex_ to the widget.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    SyncShown();
    auto* cb = TComboLink::Box(this);
    if (!cb) return;
    syncing_ = true;
    // Both clear and setCurrentIndex overwrite the field, so what the user has typed is saved
    // first and put back last.
    QString edit = cb->isEditable() ? cb->currentText() : QString();
    cb->clear();
    for (const WideString& w : shown_) cb->addItem(ToQString(w));
    cb->setCurrentIndex(itemIndex_);
    if (cb->isEditable()) cb->setEditText(edit);
    syncing_ = false;
}

int TCustomComboBox::ItemIndex() const { return itemIndex_; }

// An index out of range clears the selection instead of raising an error. No notification goes
// out, so neither Click nor Change runs; callers that want them send CBN_SELCHANGE themselves, as
// TypeAhead does.
void TCustomComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= items_->Count()) i = -1;
    itemIndex_ = i;
    text_ = i >= 0 ? items_->Strings(i) : AnsiString();
    if (auto* cb = TComboLink::Box(this)) {
        syncing_ = true;
        cb->setCurrentIndex(i);
        // The field gets the full UTF-16 text, while text_ holds its 8-bit form.
        if (cb->isEditable()) cb->setEditText(i >= 0 ? ToQString(TComboLink::Shown(this, i)) : QString());
        syncing_ = false;
    }
}

void TCustomComboBox::SetItemHeight(int v) {
    itemHeight_ = v;
    if (!OwnerDrawn()) return;
    // The same bounds again, but SetBounds replaces the height with one worked out from the new
    // itemHeight_. The layout call then makes the open list ask for its row heights anew.
    SetBounds(Left(), Top(), Width(), Height());
    if (auto* cb = TComboLink::Box(this)) cb->view()->doItemsLayout();
}

namespace {
// The field's frame: a 2-pixel sunken edge and a pixel of padding above and below.
constexpr int ComboFieldFrame = 6;
}

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The height asked for is ignored for owner-drawn styles: an item height of 16 gives 16 + 6 =
    // 22, and one of 0 counts as 1 and gives 7.
    if (OwnerDrawn()) AHeight = std::max(1, itemHeight_) + ComboFieldFrame;
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Relies on TComboLink::Paint, which attaches canvas_ and sets its font and brush beforehand. A
// handler replaces the default drawing altogether, the background included.
void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    canvas_->FillRect(Rect);
    canvas_->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

void TCustomComboBox::SetStyle(TComboBoxStyle s) {
    if (s == style_) return;
    style_ = s;
    // Comes after style_ is set, so that the height follows the rule of the new style. The widget
    // is then recreated because InitWidget is where the edit field, its validator and the row
    // delegate are installed.
    SetBounds(Left(), Top(), Width(), Height());
    if (HandleAllocated()) RecreateWnd();
}

// The live widget has the last word. Without one, a pick-only style reads its text from the
// selected item, and an editable style from text_, which need not match any item.
AnsiString TCustomComboBox::GetText() const {
    if (auto* cb = TComboLink::Box(this)) return FromQString(cb->currentText());
    if (style_ != csDropDown && style_ != csSimple)
        return itemIndex_ >= 0 ? items_->Strings(itemIndex_) : AnsiString();
    return text_;
}

void TCustomComboBox::SetText(const AnsiString& s) {
    // A pick-only box can show nothing but an item. An exact match goes first, then whatever
    // IndexOf finds; with neither, idx is -1 and the selection is cleared.
    if (style_ != csDropDown && style_ != csSimple) {
        int idx = -1;
        for (int i = 0; i < items_->Count(); ++i)
            if (items_->Strings(i) == s) {
                idx = i;
                break;
            }
        if (idx < 0) idx = items_->IndexOf(s);
        SetItemIndex(idx);
        return;
    }
    // An editable box keeps any text. The selection follows along: the first item equal to the
    // text, or -1 when there is none.
    text_ = s;
    itemIndex_ = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Strings(i) == s) {
            itemIndex_ = i;
            break;
        }
    if (auto* cb = TComboLink::Box(this)) {
        syncing_ = true;
        cb->setCurrentIndex(itemIndex_);
        // Must come after setCurrentIndex, which puts the item's text into the field, or empties
        // it for -1.
        cb->setEditText(ToQString(s));
        syncing_ = false;
    }
    Perform(CM_TEXTCHANGED);
}

void TCustomComboBox::SetDropDownWidth(int v) {
    dropDownWidth_ = std::max(0, v);
    ApplyDropDownWidth();
}

void TCustomComboBox::ApplyDropDownWidth() {
    // The list is at least as wide as the box; a wider drop-down width widens it.
    if (auto* cb = TComboLink::Box(this); cb && cb->view()) cb->view()->setMinimumWidth(dropDownWidth_);
}

void TCustomComboBox::WndProc(TMessage& Message) {
    // A drop-down list that has the focus only because its form gave it at opening is one the
    // teacher scrolls past: the wheel over it scrolls the form until the list is clicked,
    // typed into or tabbed into.
    switch (Message.Msg) {
    // This switch only takes note of the input; the message then goes on to the second switch for
    // its normal handling.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_KEYDOWN: case WM_SYSKEYDOWN:
        ForgetOpeningFocus(this);
        break;
    default: break;
    }
    switch (Message.Msg) {
    case CB_SETDROPPEDWIDTH:
        SetDropDownWidth(int(Message.WParam));
        // The answer is the width in effect, not the one asked for: with a box 145 wide, a request
        // for 100 is stored as 100 but answered with 145.
        Message.Result = std::max(dropDownWidth_, Width());
        return;
    case CB_GETDROPPEDWIDTH:
        Message.Result = std::max(dropDownWidth_, Width());
        return;
    case CN_COMMAND:
        switch (Message.WParamHi()) {
            case CBN_SELCHANGE: {
                // An OnClick handler may free this combo box. The guard lives on the stack and
                // tells whether that has happened, so that Select is not called on a destroyed
                // object.
                TControlFreeGuard guard(this);
                Click();
                if (!guard.Freed()) Select();
                break;
            }
            case CBN_EDITCHANGE: Change(); break;
            case CBN_DROPDOWN: DropDown(); break;
            case CBN_CLOSEUP: CloseUp(); break;
            default: break;
        }
        return;
    case CB_ADDSTRING: Message.Result = TComboLink::AddItem(this, Message, -1); return;
    // The cast through LPARAM brings a -1 sent in the unsigned WParam back as -1, which AddItem
    // takes as an append.
    case CB_INSERTSTRING: Message.Result = TComboLink::AddItem(this, Message, int(LPARAM(Message.WParam))); return;
    case CB_DELETESTRING: {
        const int i = int(LPARAM(Message.WParam));
        if (i < 0 || i >= items_->Count()) {
            Message.Result = CB_ERR;
            return;
        }
        items_->Delete(i);
        // The answer is the number of items left: deleting one of three gives 2.
        Message.Result = items_->Count();
        return;
    }
    case CB_GETCOUNT: Message.Result = items_->Count(); return;
    case CB_GETLBTEXTLEN: Message.Result = TComboLink::ItemText(this, Message, true); return;
    case CB_GETLBTEXT: Message.Result = TComboLink::ItemText(this, Message, false); return;
    case CB_FINDSTRINGEXACT: Message.Result = TComboLink::FindExact(this, Message); return;
    case CB_RESETCONTENT: Clear(); return;
    case CB_GETCURSEL: Message.Result = ItemIndex(); return;
    case CB_SETCURSEL: {
        const int i = int(LPARAM(Message.WParam));
        SetItemIndex(i);
        // An index of -1 clears the selection and still answers CB_ERR, as Windows does.
        Message.Result = i >= 0 && i < items_->Count() ? i : CB_ERR;
        return;
    }
    default:
        TWinControl::WndProc(Message);
    }
}

// The message carries no buffer size, so the caller must provide room for the length plus the
// closing zero, and can ask for the length first with CB_GETLBTEXTLEN. Lengths are in units of the
// message's own form: a Hangul syllable counts 1 in UTF-16 and 2 in the 8-bit code page. A null
// LParam copies nothing and still returns the length.
LRESULT TComboLink::ItemText(TCustomComboBox* c, TMessage& m, bool lengthOnly) {
    const int i = int(LPARAM(m.WParam));
    if (i < 0 || i >= c->items_->Count()) return CB_ERR;
    if (IsWideMessage(m)) {
        const WideString& w = Shown(c, i);
        if (!lengthOnly && m.LParam) {
            auto* buf = reinterpret_cast<char16_t*>(m.LParam);
            std::copy(w.begin(), w.end(), buf);
            buf[w.size()] = 0;
        }
        return LRESULT(w.size());
    }
    const AnsiString& a = c->items_->Strings(i);
    if (!lengthOnly && m.LParam) {
        auto* buf = reinterpret_cast<char*>(m.LParam);
        std::copy(a.begin(), a.end(), buf);
        buf[a.size()] = 0;
    }
    return LRESULT(a.size());
}

LRESULT TComboLink::AddItem(TCustomComboBox* c, TMessage& m, int at) {
    const bool wide = IsWideMessage(m);
    // Both forms are copied out of the caller's buffer before the list changes. A null pointer
    // adds an empty item.
    const WideString w = !m.LParam ? WideString()
                         : wide    ? WideString(reinterpret_cast<const char16_t*>(m.LParam))
                                   : cp949::ToWide(AnsiString(reinterpret_cast<const char*>(m.LParam)));
    const AnsiString a = wide ? cp949::FromWide(w) : AnsiString(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
    // An index equal to Count is allowed and appends: with three items, 3 works and 4 gives
    // CB_ERR.
    if (at > c->items_->Count()) return CB_ERR;
    int i = at;
    if (at < 0) i = c->items_->Add(a);
    else c->items_->Insert(at, a);
    // The list stores the 8-bit text alone, and its change notification may already have filled
    // shown_ from that. The original is put in afterwards to keep characters the code page lacks.
    // The index is the one Add returned, since a sorted list chooses the place itself.
    if (wide) SetShown(c, i, w);
    return i;
}

LRESULT TComboLink::FindExact(TCustomComboBox* c, TMessage& m) {
    const int n = c->items_->Count();
    if (n == 0 || !m.LParam) return CB_ERR;
    const bool wide = IsWideMessage(m);
    const WideString w = wide ? WideString(reinterpret_cast<const char16_t*>(m.LParam)) : WideString();
    const AnsiString a = wide ? AnsiString() : AnsiString(reinterpret_cast<const char*>(m.LParam));
    int start = int(LPARAM(m.WParam));
    // Any start outside the list means a search from the top. With n = 3, start 1 visits 2, 0, 1
    // and start -1 visits 0, 1, 2; as k begins at 1, the remainder is not negative.
    if (start < -1 || start >= n) start = -1;
    // From the item after start round to start itself, letter case ignored.
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (wide ? WideCompareText(Shown(c, i), w) == 0 : AnsiCompareText(c->items_->Strings(i), a) == 0) return i;
    }
    return CB_ERR;
}

// The UTF-16 counterpart of SetText. Matching goes by the shown texts, so two items that differ
// only in characters the code page lacks can still be told apart. Both loops stop at the first
// hit, and the second is skipped when the first has found one.
void TComboLink::SetWideText(TCustomComboBox* c, const WideString& w) {
    const int n = c->items_->Count();
    int exact = -1;
    for (int i = 0; i < n && exact < 0; ++i)
        if (Shown(c, i) == w) exact = i;
    if (c->style_ != csDropDown && c->style_ != csSimple) {
        // A pick-only list shows one of its items: the one with this text, letter case
        // ignored when none has it exactly.
        for (int i = 0; i < n && exact < 0; ++i)
            if (WideCompareText(Shown(c, i), w) == 0) exact = i;
        c->SetItemIndex(exact);
        return;
    }
    c->itemIndex_ = exact;
    c->text_ = cp949::FromWide(w);
    if (auto* cb = Box(c)) {
        c->syncing_ = true;
        cb->setCurrentIndex(exact);
        cb->setEditText(ToQString(w));
        c->syncing_ = false;
    }
}

// Reads the field directly as UTF-16, without the 8-bit step that GetText takes. A null combo, or
// one without a widget, gives an empty string.
WideString ComboWindowTextW(const TCustomComboBox* Combo) {
    auto* cb = Combo ? TComboLink::Box(Combo) : nullptr;
    if (!cb) return WideString();
    return (cb->lineEdit() ? cb->lineEdit()->text() : cb->currentText()).toStdU16String();
}

void SetComboWindowTextW(TCustomComboBox* Combo, const WideString& Text) {
    if (Combo && TComboLink::Box(Combo)) TComboLink::SetWideText(Combo, Text);
}

QLineEdit* ComboLineEdit(const TCustomComboBox* Combo) {
    auto* cb = Combo ? TComboLink::Box(Combo) : nullptr;
    // Null for the pick-only styles as well, since Qt gives a box a line edit only when it is
    // editable.
    return cb ? cb->lineEdit() : nullptr;
}

namespace {
// Whether a message came from code (Perform) rather than from a Qt event of the widget.
bool SentFromCode(const TMessage& m) {
    for (TDeliveryFrame* f = CurrentDelivery(); f; f = f->prev)
        if (f->message == &m) return !f->event;
    return true;
}
}  // namespace

UInt64 TCustomComboBox::TypeAheadClock() const { return GetTickCount64(); }

// Returns true when the character has been used up, even if no item matches, and false for control
// characters, which DefaultHandler then passes on.
bool TCustomComboBox::TypeAhead(WPARAM Ch, bool Wide) {
    AnsiString piece;
    if (Wide) {
        const char16_t u = char16_t(Ch & 0xFFFF);
        if (u < 0x20 || u == 0x7F) return false;
        if (QChar::isSurrogate(u)) return true;  // no item of the code page holds one
        piece = cp949::FromWide(WideString(1, u));
    } else {
        const Byte b = Byte(Ch);
        // In 8-bit form a double-byte character arrives as two messages. The first byte is stored
        // and consumed, and the next one completes the pair whatever its value, so this test must
        // precede the others: B0 then A1 makes one Hangul syllable.
        if (typeAheadLead_) {
            piece = AnsiString{typeAheadLead_, char(b)};
            typeAheadLead_ = 0;
        } else if (cp949::IsLeadByte(b)) {
            typeAheadLead_ = char(b);
            return true;
        } else {
            if (b < 0x20 || b == 0x7F) return false;
            piece = AnsiString(1, char(b));
        }
    }
    const UInt64 now = TypeAheadClock();
    // After a pause longer than TypeAheadInterval the old prefix is dropped and the search starts
    // over with this character.
    if (typeAhead_.empty() || now - typeAheadAt_ > TypeAheadInterval) typeAhead_.clear();
    typeAheadAt_ = now;
    typeAhead_ += piece;
    const int n = items_->Count();
    if (n == 0) return true;
    // One character pressed again and again steps through the items it begins; a new search
    // starts behind the current item, a longer prefix at it.
    bool repeated = typeAhead_.size() > piece.size();
    for (std::size_t i = 0; repeated && i < typeAhead_.size(); i += piece.size())
        repeated = typeAhead_.compare(i, piece.size(), piece) == 0;
    const AnsiString prefix = cp949::Upper(repeated ? piece : typeAhead_);
    const bool fresh = repeated || typeAhead_.size() == piece.size();
    // With item 1 of three selected, a fresh search visits 2, 0, 1, reaching the current item
    // last, so a sole match stays selected. A longer prefix starts at item 1 itself, which stays
    // chosen while it still fits.
    const int from = itemIndex_ < 0 ? 0 : itemIndex_ + (fresh ? 1 : 0);
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        if (cp949::Upper(items_->Strings(i)).compare(0, prefix.size(), prefix) != 0) continue;
        // SetItemIndex is silent, so the notification is sent here, and only when the selection
        // really moves.
        if (i != itemIndex_) {
            SetItemIndex(i);
            Perform(CN_COMMAND, WPARAM(CBN_SELCHANGE) << 16);
        }
        break;
    }
    return true;
}

namespace {
// The wheel turns a list only while the list has the focus, as the system sends the wheel to
// the focus window: over a list without it, the wheel goes on to the window that holds the
// list (a scrolling form scrolls) and leaves the choice under the pointer as it is.
bool PassWheelOn(TWinControl* c, TMessage& m, bool takes) {
    if (m.Msg != WM_MOUSEWHEEL || takes) return false;
    if (TWinControl* p = c->Parent()) m.Result = p->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
    // Without a parent the wheel is still reported as handled, so that the list does not turn.
    return true;
}
}  // namespace

void TCustomComboBox::DefaultHandler(TMessage& Message) {
    // For a combo box the focus alone is not enough: focus that the form gave at opening does not
    // count until a click or a key has made WndProc forget it.
    if (PassWheelOn(this, Message, Focused() && !HasOpeningFocus(this))) return;
    if (Message.Msg == WM_CHAR && style_ != csDropDown && style_ != csSimple) {
        // The list's own search, not the widget's: the widget would start over at each
        // character that came another way (the grid hands its editor the first one).
        if (TypeAhead(Message.WParam, IsWideWindow(this))) {
            Message.WParam = 0;
            return;
        }
    }
    // A character that comes from a Qt key event is left to the base handler. One sent with
    // Perform has no such event behind it, so it is put into the field by hand.
    if (Message.Msg == WM_CHAR && SentFromCode(Message)) {
        TypeFromCode(Message.WParam, IsWideWindow(this));
        return;
    }
    TWinControl::DefaultHandler(Message);
}

void TCustomComboBox::TypeFromCode(WPARAM Ch, bool Wide) {
    QLineEdit* le = ComboLineEdit(this);
    if (!le) {
        // A half character waiting for its other half is dropped when there is no field, so that
        // it cannot join up with a later, unrelated character.
        pendingHigh_ = 0;
        pendingLead_ = 0;
        return;
    }
    QString piece;
    if (Wide) {
        const char16_t u = char16_t(Ch & 0xFFFF);
        // A character beyond the basic plane comes as two messages, D83D and then DE00 for
        // instance. The first half is kept, and the pair is inserted in one go; a new first half
        // replaces one still waiting.
        if (QChar::isHighSurrogate(u)) {
            pendingHigh_ = u;
            return;
        }
        if (QChar::isLowSurrogate(u)) {
            // Half a pair is no character.
            if (!pendingHigh_) return;
            piece = QString(QChar(pendingHigh_)) + QChar(u);
            pendingHigh_ = 0;
        } else if (u == 0x08) {
            pendingHigh_ = 0;
            le->backspace();
            TComboLink::FieldEdited(this);
            return;
        } else {
            pendingHigh_ = 0;
            if (u < 0x20 || u == 0x7F) return;
            piece = QString(QChar(u));
        }
    } else {
        const Byte b = Byte(Ch);
        // Backspace is handled before the waiting lead byte is looked at, so it cancels a
        // half-entered character instead of becoming its second byte.
        if (b == 0x08) {
            pendingLead_ = 0;
            le->backspace();
            TComboLink::FieldEdited(this);
            return;
        }
        if (pendingLead_) {
            piece = ToQString(AnsiString{pendingLead_, char(b)});
            pendingLead_ = 0;
        } else if (cp949::IsLeadByte(b)) {
            pendingLead_ = char(b);
            return;
        } else {
            if (b < 0x20 || b == 0x7F) return;
            piece = ToQString(AnsiString(1, char(b)));
        }
    }
    // The limit counts bytes of the 8-bit form, and 0 means none. The selection is subtracted
    // because insert replaces it. With a limit of 10 and 9 bytes in the field, a two-byte
    // character would make 11 and is refused; with one single-byte character selected it makes 10
    // and goes in.
    if (maxLength_ > 0 && int(FromQString(le->text() + piece).size()) - int(FromQString(le->selectedText()).size()) > maxLength_)
        return;
    le->insert(piece);
    TComboLink::FieldEdited(this);
}

void TCustomComboBox::SetDropDownCount(int v) {
    dropDownCount_ = v;
    // Qt gets at least 1, while dropDownCount_ keeps the value as given.
    if (auto* cb = TComboLink::Box(this)) cb->setMaxVisibleItems(std::max(1, v));
}

bool TCustomComboBox::DroppedDown() const {
    auto* cb = TComboLink::Box(this);
    return cb && cb->view() && cb->view()->isVisible();
}

// Goes through the widget's overridden showPopup and hidePopup, so opening or closing from code
// raises the same notifications as the user's click. Without a widget the call has no effect and
// is not remembered.
void TCustomComboBox::SetDroppedDown(bool v) {
    auto* cb = TComboLink::Box(this);
    if (!cb) return;
    if (v) cb->showPopup();
    else cb->hidePopup();
}

void TCustomComboBox::Clear() {
    items_->Clear();
    // Needed after the items are gone, because ItemsChanged puts the field's old text back; this
    // empties it.
    SetItemIndex(-1);
    text_.clear();
}

void TCustomComboBox::SelectAll() {
    if (auto* cb = TComboLink::Box(this); cb && cb->lineEdit()) cb->lineEdit()->selectAll();
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

// A selection reaches OnChange only when no OnSelect handler is set; the two do not both run.
void TCustomComboBox::Select() {
    if (OnSelect) OnSelect(this);
    else Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

bool TCustomComboBox::WantsKey(Word Key, TShiftState Shift) const {
    switch (Key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return true;
    // Claimed only while the list is open, where they accept or dismiss it. With the list closed
    // they stay free for other uses, such as a dialog's default and cancel buttons.
    case VK_RETURN: case VK_ESCAPE: return DroppedDown();
    default: return TWinControl::WantsKey(Key, Shift);
    }
}

// ---- TCustomListBox -----------------------------------------------------------------------------
struct TListLink {
    static QListWidget* List(const TCustomListBox* c) { return static_cast<QListWidget*>(c->Widget()); }
};

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TListItems>(this)) {
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::Items() const { return items_.get(); }
void TCustomListBox::SetItems(TStrings* s) { items_->Assign(s); }

bool TCustomListBox::Sorted() const { return static_cast<TStringList*>(items_.get())->Sorted(); }
void TCustomListBox::SetSorted(bool v) { static_cast<TStringList*>(items_.get())->SetSorted(v); }

QWidget* TCustomListBox::CreateWidget(QWidget* ParentWidget) {
    auto* lw = new QListWidget(ParentWidget);
    // Unlike the combo box's activated, this signal also fires for changes made from code. Each
    // method here that moves the current row must therefore set syncing_ around it, or Click would
    // run as if the user had chosen.
    QObject::connect(lw, &QListWidget::currentRowChanged, lw, [this](int row) {
        if (syncing_) return;
        RunGuarded(this, [this, row] {
            itemIndex_ = row;
            Click();
        });
    });
    return lw;
}

void TCustomListBox::InitWidget() {
    TWinControl::InitWidget();
    auto* lw = static_cast<QListWidget*>(Widget());
    syncing_ = true;
    // Comes before any row is selected, since single selection would not hold more than one row.
    lw->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
    lw->clear();
    for (int i = 0; i < items_->Count(); ++i) {
        lw->addItem(ToQString(items_->Strings(i)));
        // The flags may be fewer than the items; rows beyond them start unselected.
        if (multiSelect_ && i < int(selected_.size()) && selected_[std::size_t(i)])
            lw->item(i)->setSelected(true);
    }
    lw->setCurrentRow(itemIndex_);
    if (topIndex_ > 0 && topIndex_ < lw->count())
        lw->scrollToItem(lw->item(topIndex_), QAbstractItemView::PositionAtTop);
    syncing_ = false;
}

// Keeps the current row, the selection flags and the scroll position for InitWidget to restore.
// TopIndex measures on the live widget, so this has to run while the widget still exists.
void TCustomListBox::SaveWidgetState() {
    auto* lw = TListLink::List(this);
    if (!lw) return;
    itemIndex_ = lw->currentRow();
    selected_.assign(std::size_t(lw->count()), false);
    for (int i = 0; i < lw->count(); ++i) selected_[std::size_t(i)] = lw->item(i)->isSelected();
    topIndex_ = TopIndex();
}

void TCustomListBox::ItemsChanged() {
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    selected_.resize(std::size_t(items_->Count()), false);
    auto* lw = TListLink::List(this);
    if (!lw) return;
    // Clearing the widget moves its current row to -1. Without the flag that signal would
    // overwrite itemIndex_ before it is restored below, and Click would run.
    syncing_ = true;
    lw->clear();
    for (int i = 0; i < items_->Count(); ++i) lw->addItem(ToQString(items_->Strings(i)));
    lw->setCurrentRow(itemIndex_);
    syncing_ = false;
}

void TCustomListBox::DefaultHandler(TMessage& Message) {
    if (PassWheelOn(this, Message, Focused())) return;
    TWinControl::DefaultHandler(Message);
}

int TCustomListBox::ItemIndex() const {
    if (auto* lw = TListLink::List(this)) return lw->currentRow();
    return itemIndex_;
}

void TCustomListBox::SetItemIndex(int i) {
    if (i < -1 || i >= items_->Count()) i = -1;
    itemIndex_ = i;
    if (auto* lw = TListLink::List(this)) {
        syncing_ = true;
        lw->setCurrentRow(i);
        syncing_ = false;
    }
}

void TCustomListBox::SetMultiSelect(bool v) {
    multiSelect_ = v;
    if (auto* lw = TListLink::List(this))
        lw->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCustomListBox::Selected(int i) const {
    if (i < 0 || i >= items_->Count()) throw EListError(Format("List index out of bounds (%d)", i));
    if (auto* lw = TListLink::List(this)) return lw->item(i)->isSelected();
    // Without a widget, single selection is read from itemIndex_ alone; the flags matter for
    // multiple selection only.
    if (!multiSelect_) return i == itemIndex_;
    return i < int(selected_.size()) && selected_[std::size_t(i)];
}

void TCustomListBox::SetSelected(int i, bool v) {
    if (i < 0 || i >= items_->Count()) throw EListError(Format("List index out of bounds (%d)", i));
    if (!multiSelect_) {
        if (v) SetItemIndex(i);
        else if (itemIndex_ == i) SetItemIndex(-1);
        return;
    }
    // Brings the flags to the length of the list first, so that the write below stays in range.
    selected_.resize(std::size_t(items_->Count()), false);
    selected_[std::size_t(i)] = v;
    if (auto* lw = TListLink::List(this)) lw->item(i)->setSelected(v);
}

int TCustomListBox::SelCount() const {
    // With single selection a count has no meaning, and -1 says so.
    if (!multiSelect_) return -1;
    int n = 0;
    for (int i = 0; i < items_->Count(); ++i) n += Selected(i) ? 1 : 0;
    return n;
}

int TCustomListBox::TopIndex() const {
    auto* lw = TListLink::List(this);
    if (!lw) return topIndex_;
    // The row under a point just inside the top left corner is the first visible one. An empty
    // list has none there and answers 0.
    QListWidgetItem* it = lw->itemAt(2, 2);
    return it ? lw->row(it) : 0;
}

void TCustomListBox::SetTopIndex(int i) {
    // Stored even without a widget, for InitWidget to scroll to later. A live widget scrolls only
    // when the index names an existing row.
    topIndex_ = std::max(0, i);
    if (auto* lw = TListLink::List(this); lw && i >= 0 && i < lw->count())
        lw->scrollToItem(lw->item(i), QAbstractItemView::PositionAtTop);
}

void TCustomListBox::Clear() {
    items_->Clear();
    itemIndex_ = -1;
    selected_.clear();
}

int TCustomListBox::ItemAtPos(const TPoint& p, bool Existing) const {
    if (auto* lw = TListLink::List(this)) {
        QListWidgetItem* it = lw->itemAt(p.X, p.Y);
        if (it) return lw->row(it);
        return Existing ? -1 : lw->count();
    }
    // Without a widget the row is worked out from the item height: top row 2, height 16 and Y = 40
    // give 2 + 40 / 16 = 4. With five items that is the last one; with four it lies past the end
    // and gives -1, or 4 when Existing is false.
    int i = TopIndex() + p.Y / std::max(1, itemHeight_);
    if (i < items_->Count()) return i;
    return Existing ? -1 : items_->Count();
}

bool TCustomListBox::WantsKey(Word Key, TShiftState Shift) const {
    switch (Key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return true;
    default: return TWinControl::WantsKey(Key, Shift);
    }
}

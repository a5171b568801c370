// zv: utf-8 literals
// Message boxes and file dialogs through their services; the Qt implementations.
#include <algorithm>

#include <QCloseEvent>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QLinearGradient>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <QPushButton>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QApplication>
#include <QSplitter>
#include <QTreeView>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormsQt.h"
#include "platform/controls/Ime.h"
#include "platform/graphics/QtBridge.h"

// ---- Message dialogs ----------------------------------------------------------------------
void ShowMessage(const AnsiString& Msg) {
    CommitComposition();  // the box may end an edit: see TApplication::MessageBox
    AnsiString title = Application ? Application->Title() : AnsiString();
    Dialogs().MessageBox(Msg, title, MB_OK);
}

int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    (void)HelpCtx;
    CommitComposition();
    unsigned flags = MB_OK;
    switch (DlgType) {
    case mtWarning: flags |= MB_ICONWARNING; break;
    case mtError: flags |= MB_ICONERROR; break;
    case mtInformation: flags |= MB_ICONINFORMATION; break;
    case mtConfirmation: flags |= MB_ICONQUESTION; break;
    default: break;
    }
    AnsiString caption = MessageDlgCaption(DlgType);
    if (caption.empty() && Application) caption = Application->Title();
    auto has = [&](TMsgDlgBtn b) { return Buttons.Contains(b); };
    const int defaultId = has(mbOK) ? mrOk : has(mbYes) ? mrYes : has(mbRetry) ? mrRetry : 0;
    const int cancelId = has(mbCancel) ? mrCancel : has(mbOK) ? mrOk : 0;
    const int answer = Dialogs().ButtonBox(Msg, caption, flags, MessageDlgButtons(Buttons), defaultId, cancelId);
    // The box's IDs are the modal results.
    return answer >= mrOk && answer <= mrYesToAll ? answer : mrCancel;
}

namespace {
// What the screen a window opens on (the one of the active window) leaves for it inside the
// window manager's frame, in screen coordinates.
QRect ScreenArea(QWidget* window) {
    QWidget* over = QApplication::activeWindow();
    QScreen* screen = over && over != window ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QMargins frame;
    if (WindowManagerFramesKnown()) {
        frame = WindowManagerFrame(window);
    } else {
        // Without a window manager to ask, the platform's own frame of the window.
        window->winId();
        if (QWindow* w = window->windowHandle()) frame = w->frameMargins();
    }
    return screen->availableGeometry().marginsRemoved(frame);
}

// Every box draws its own title bar, so that the program's boxes look alike: a window
// manager's frame would bring a close box that cannot be refused on a box without a cancel
// button, where the system's box shows it disabled.
constexpr int BoxEdge = 3;
constexpr int BoxCaptionHeight = 20;
constexpr int BoxCloseSize = 16;

// As a dialog of the system: a button's letter alone presses it (with Alt too, as Qt has it).
// Without a cancel button Escape and the close box do nothing.
class TLetterMessageBox : public QMessageBox {
public:
    QAbstractButton* escape = nullptr;

    // The frame the box draws: a raised edge, the caption band with the title and the close
    // box at its right end (disabled without a cancel button); the window manager is told to
    // draw none.
    void DrawOwnCaption() {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setContentsMargins(BoxEdge, BoxEdge + BoxCaptionHeight, BoxEdge, BoxEdge);
    }
    // Once the buttons are known: the window manager may move the box, and close it (Alt+F4)
    // only where the close box answers.
    void TellWindowManager() {
        const TFrameDecor bare{false, escape != nullptr, false, false, false};
        SetFrameDecor(this, &bare);
    }
    // Where the close box is drawn, in the box's coordinates.
    QRect CloseBoxRect() const {
        return QRect(width() - BoxEdge - 2 - BoxCloseSize, BoxEdge + (BoxCaptionHeight - BoxCloseSize + 2) / 2,
                     BoxCloseSize, BoxCloseSize - 2);
    }

protected:
    bool event(QEvent* e) override {
        // Tests and the desktop checks find the close box here.
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) setProperty("zvCloseBox", CloseBoxRect());
        // A modal window opened over the box takes the mouse from it: a drag ends where it is.
        if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::Hide) EndMouse();
        const bool done = QMessageBox::event(e);
        // The toolkit sizes the box to its whole text when it shows and at every new layout.
        if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) FitScreen();
        return done;
    }
    void paintEvent(QPaintEvent* e) override {
        QMessageBox::paintEvent(e);
        QPainter p(this);
        const bool active = isActiveWindow();
        const QRect whole = rect();
        p.setPen(ToQColor(clBtnHighlight));
        p.drawLine(whole.topLeft(), whole.topRight());
        p.drawLine(whole.topLeft(), whole.bottomLeft());
        p.setPen(ToQColor(cl3DDkShadow));
        p.drawLine(whole.bottomLeft(), whole.bottomRight());
        p.drawLine(whole.topRight(), whole.bottomRight());
        const QRect band(BoxEdge, BoxEdge, width() - 2 * BoxEdge, BoxCaptionHeight - 1);
        QLinearGradient g(band.topLeft(), band.topRight());
        g.setColorAt(0, ToQColor(active ? clActiveCaption : clInactiveCaption));
        g.setColorAt(1, ToQColor(active ? clGradientActiveCaption : clGradientInactiveCaption));
        p.fillRect(band, g);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(ToQColor(active ? clCaptionText : clInactiveCaptionText));
        const QRect close = CloseBoxRect();
        p.drawText(band.adjusted(4, 0, -(band.right() - close.left() + 4), 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, close.left() - band.left() - 8));
        // The close box, raised (sunken while pressed); without a cancel button an etched,
        // greyed cross that does not answer.
        const bool down = closeDown_ && close.contains(mapFromGlobal(QCursor::pos()));
        p.fillRect(close, ToQColor(clBtnFace));
        p.setPen(ToQColor(down ? cl3DDkShadow : clBtnHighlight));
        p.drawLine(close.topLeft(), close.topRight());
        p.drawLine(close.topLeft(), close.bottomLeft());
        p.setPen(ToQColor(down ? clBtnHighlight : cl3DDkShadow));
        p.drawLine(close.bottomLeft(), close.bottomRight());
        p.drawLine(close.topRight(), close.bottomRight());
        const QRect cross = close.adjusted(4, 3, -5, -4).translated(down ? 1 : 0, down ? 1 : 0);
        const auto drawCross = [&p, &cross](TColor colour, int shift) {
            p.setPen(QPen(ToQColor(colour), 2));
            p.drawLine(cross.topLeft() + QPoint(shift, shift), cross.bottomRight() + QPoint(shift, shift));
            p.drawLine(cross.topRight() + QPoint(shift, shift), cross.bottomLeft() + QPoint(shift, shift));
        };
        if (escape) {
            drawCross(clBtnText, 0);
        } else {
            drawCross(clBtnHighlight, 1);
            drawCross(clGrayText, 0);
        }
    }
    void changeEvent(QEvent* e) override {
        QMessageBox::changeEvent(e);
        if (e->type() == QEvent::ActivationChange || e->type() == QEvent::WindowTitleChange) update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || e->position().y() >= BoxEdge + BoxCaptionHeight) {
            QMessageBox::mousePressEvent(e);
            return;
        }
        if (CloseBoxRect().contains(e->position().toPoint())) {
            closeDown_ = escape != nullptr;
            update(CloseBoxRect());
            return;
        }
        // The caption band moves the box with the pointer: the point taken stays under it.
        // The box moves itself rather than hand the move to the window manager, which may take
        // the box's place from a position it has not yet told the toolkit.
        dragging_ = true;
        grab_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_ && !(e->buttons() & Qt::LeftButton)) dragging_ = false;
        if (dragging_) {
            move(e->globalPosition().toPoint() - grab_);
            return;
        }
        if (closeDown_) update(CloseBoxRect());
        QMessageBox::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && (dragging_ || closeDown_)) {
            const bool close = closeDown_ && CloseBoxRect().contains(e->position().toPoint());
            EndMouse();
            if (close && escape) escape->click();
            return;
        }
        QMessageBox::mouseReleaseEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Cancel)) {
            if (escape) escape->click();
            return;
        }
        if (!(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
            for (QAbstractButton* b : buttons())
                if (b->isEnabled() && b->isVisible() && IsAccel(Word(e->key()), FromQString(b->text()))) {
                    b->click();
                    return;
                }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (!escape) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool dragging_ = false;
    bool closeDown_ = false;
    QPoint grab_;
    QScrollArea* scroll_ = nullptr;  // the text, where the whole of it does not fit the screen
    QSize scrolledSize_;
    bool fitting_ = false;

    // A text longer than the screen takes would push the caption and the buttons off it: the
    // text scrolls instead, in a box the screen holds, and the box stays on the screen.
    void FitScreen() {
        if (fitting_ || !isVisible()) return;
        fitting_ = true;
        const QRect area = ScreenArea(this);
        auto* label = findChild<QLabel*>("qt_msgbox_label");
        if (!scroll_ && label && (height() > area.height() || width() > area.width())) {
            scrolledSize_ = QSize(std::min(width(), area.width()), std::min(height(), area.height()));
            scroll_ = new QScrollArea(this);
            scroll_->setFrameShape(QFrame::NoFrame);
            scroll_->setWidgetResizable(true);
            scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            delete layout()->replaceWidget(label, scroll_);
            scroll_->setWidget(label);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (QPushButton* d = defaultButton()) d->setFocus();
        }
        if (scroll_) {
            // The toolkit unwraps the text each time it lays the box out.
            if (label) label->setWordWrap(true);
            setFixedSize(scrolledSize_);
        }
        const QRect at = frameGeometry();
        if (!area.contains(at))
            move(pos() + QPoint(std::clamp(at.left(), area.left(), std::max(area.left(), area.right() + 1 - at.width())) - at.left(),
                                std::clamp(at.top(), area.top(), std::max(area.top(), area.bottom() + 1 - at.height())) - at.top()));
        fitting_ = false;
    }
    void EndMouse() {
        dragging_ = false;
        if (closeDown_) update(CloseBoxRect());
        closeDown_ = false;
    }
};

// The box is at least as wide as its caption needs on the title bar, beside the close box,
// so the caption shows whole.
void KeepCaptionWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int room = metrics.horizontalAdvance(box.windowTitle()) + 4 * metrics.height() + 24;
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
}  // namespace

int TQtDialogService::MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) {
    const std::vector<TMessageBoxButton> buttons = MessageBoxButtons(flags);
    const std::size_t defIndex = (flags & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    const unsigned type = flags & 0xF;
    const int cancelId = type == MB_OK ? IDOK
                         : type == MB_OKCANCEL || type == MB_YESNOCANCEL || type == MB_RETRYCANCEL ? IDCANCEL
                                                                                                   : 0;
    return ButtonBox(text, caption, flags, buttons, buttons[defIndex].Id, cancelId);
}

int TQtDialogService::ButtonBox(const AnsiString& text, const AnsiString& caption, unsigned flags,
                                const std::vector<TBoxButton>& buttons, int defaultId, int cancelId) {
    EnsureWidgetApplication();
    CommitComposition();
    TLetterMessageBox box;
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    box.DrawOwnCaption();
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> ids;
    for (const TBoxButton& b : buttons) {
        // One role for all: the toolkit lays out the buttons of a role in the order added,
        // where it would move a rejecting one to the end.
        QPushButton* qb = box.addButton(ToQString(b.Text), QMessageBox::ActionRole);
        ids.push_back({qb, b.Id});
        // The box ends on any click of a button of its own: this one is heard by nobody.
        if (b.Id == 0) QObject::disconnect(qb, &QAbstractButton::clicked, nullptr, nullptr);
        if (b.Id != 0 && b.Id == defaultId) box.setDefaultButton(qb);
        if (b.Id != 0 && b.Id == cancelId) box.escape = qb;
    }
    if (box.escape) box.setEscapeButton(box.escape);
    box.TellWindowManager();
    KeepCaptionWhole(box);  // after the icon: setting it lays the box out anew
    {
        TModalActivation activation(&box);
        box.exec();
    }
    QAbstractButton* clicked = box.clickedButton();
    for (auto& p : ids)
        if (p.first == clicked && p.second != 0) return p.second;
    return cancelId != 0 ? cancelId : buttons.empty() ? IDOK : buttons.front().Id;
}

// ---- File dialogs ---------------------------------------------------------------------------
std::vector<std::pair<AnsiString, AnsiString>> ParseDialogFilter(const AnsiString& Filter) {
    std::vector<std::pair<AnsiString, AnsiString>> out;
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= Filter.size(); ++i) {
        if (i == Filter.size() || Filter[i] == '|') {
            parts.push_back(Filter.substr(start, i - start));
            start = i + 1;
        } else if (cp949::CharLength(Filter, i) == 2) {
            ++i;  // a trail byte is never a separator
        }
    }
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
    if (parts.size() % 2 == 1 && !parts.back().empty()) out.push_back({parts.back(), parts.back()});
    return out;
}

AnsiString FileSizeText(Int64 Bytes) {
    const Int64 kb = Bytes <= 0 ? 0 : (Bytes - 1) / 1024 + 1;
    return FormatFloat("#,##0", double(kb)) + "KB";
}

namespace {
// The file list's sizes and dates in the program's language and conventions: the toolkit's file
// model writes them in the desktop's (the environment's) locale, whatever the program set.
class TLocalFileListModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // Files are typed from the MIME database's Korean names; a folder's type is the
        // toolkit's own word, which its Korean translation leaves in English.
        if (index.column() == 2)
            return files->isDir(source) ? QString::fromUtf16(u"\uD30C\uC77C \uD3F4\uB354")  // 파일 폴더
                                        : QIdentityProxyModel::data(index, role);
        const QLocale locale;
        if (index.column() == 3) return locale.toString(files->lastModified(source), QLocale::ShortFormat);
        if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
        return ToQString(FileSizeText(files->size(source)));
    }
};

QSize ScreenRoom(QWidget* dialog) { return ScreenArea(dialog).size(); }

// The name field may hold a pattern ("*.xls", as the imports open it, or one typed): 열기 is
// offered for it whatever files the dialog may take, and 열기 then lists the folder's files
// that match it, as the system's file dialog does, instead of taking the pattern for a file.
// A folder's name typed there is entered, taken from the folder shown: the toolkit would look
// for it in the working folder and, not finding it there, add the default extension.
// Names are offered under the field for keys typed there, not for text an input method puts in.
// The list of names never takes the keyboard: the field keeps it, and the input method with it,
// so that the Hangul key pressed while names show reaches the input method, and no syllable is
// committed half-made as the list opens or closes (한글 beside "한글 폴더" became 한ㄱㄱㅡㄹ).
// The field hands the list the keys that move in it or choose from it.
class TPatternFileDialog : public QFileDialog {
public:
    // Once the dialog's own widgets are made (the toolkit's dialog chosen).
    void WatchNameField() {
        if (openButton_) return;
        nameEdit_ = findChild<QLineEdit*>("fileNameEdit");
        if (auto* box = findChild<QDialogButtonBox*>("buttonBox")) openButton_ = box->button(QDialogButtonBox::Open);
        if (!openButton_) return;
        openButton_->installEventFilter(this);
        if (nameEdit_) nameEdit_->installEventFilter(this);
        if (QCompleter* completer = nameEdit_ ? nameEdit_->completer() : nullptr) {
            namesList_ = completer->popup();
            if (namesList_) {
                namesList_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
                namesList_->setAttribute(Qt::WA_ShowWithoutActivating);
                namesList_->setFocusPolicy(Qt::NoFocus);
            }
        }
        // The dialog judges the button on every change of the field, after which this runs:
        // a pattern typed key by key passes through texts (an empty one) that left it greyed.
        if (nameEdit_) connect(nameEdit_, &QLineEdit::textChanged, this, [this] { OfferForTyped(); });
        OfferForTyped();
    }

    void accept() override {
        const QString folder = TypedFolder();
        if (!folder.isEmpty()) {
            setDirectory(folder);
            nameEdit_->clear();
            nameEdit_->setFocus();
            HideCompletions();
            return;
        }
        const QStringList patterns = TypedPatterns();
        if (patterns.isEmpty()) {
            // A name typed amiss is said here, in the program's language, and typed again: the
            // dialog would hand it on, and a reader's English error would say it instead.
            if (const AnsiString missing = MissingText(); !missing.empty()) {
                Dialogs().MessageBox(missing, FromQString(windowTitle()), MB_OK | MB_ICONWARNING);
                nameEdit_->setFocus();
                nameEdit_->selectAll();
                return;
            }
            QFileDialog::accept();
            return;
        }
        if (auto* files = findChild<QFileSystemModel*>()) files->setNameFilters(patterns);
        // Typing goes on over the pattern, also after a click on 열기.
        nameEdit_->setFocus();
        nameEdit_->selectAll();
        HideCompletions();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The dialog greys 열기 for a name that is no existing file: not for a pattern, a
        // folder or a name typed amiss.
        if (watched == openButton_ && event->type() == QEvent::EnabledChange) OfferForTyped();
        // Before the field takes them.
        if (watched == nameEdit_ && event->type() == QEvent::InputMethod) {
            const auto* im = static_cast<QInputMethodEvent*>(event);
            if (!im->preeditString().isEmpty() || !im->commitString().isEmpty()) OfferNames(false);
        }
        if (watched == nameEdit_ && event->type() == QEvent::KeyPress) {
            OfferNames(true);
            if (namesList_ && namesList_->isVisible() && ForList(static_cast<QKeyEvent*>(event)->key())) {
                // The completer watching the list takes them as from a list with the keyboard.
                QCoreApplication::sendEvent(namesList_, event);
                return true;
            }
        }
        // The focus gone elsewhere in the dialog, or out of it, takes the list with it (the
        // completer, made for a list that takes the focus itself, would leave it showing).
        if (watched == nameEdit_ && event->type() == QEvent::FocusOut && namesList_) namesList_->hide();
        return QFileDialog::eventFilter(watched, event);
    }

private:
    static bool ForList(int key) {
        switch (key) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Tab: case Qt::Key_Backtab:
            return true;
        default:
            return false;
        }
    }

    // The names offered under the field while typing: Enter leaves them open (the field takes
    // the key), where they would go on listing the folder entered.
    void HideCompletions() {
        if (QCompleter* completer = nameEdit_->completer())
            if (QWidget* popup = completer->popup()) popup->hide();
    }

    // From the input method's first text (composing or committed) until a key reaches the
    // field again, the field's completer matches the names by a role they have no text in:
    // it finds none and offers none.
    void OfferNames(bool offer) {
        QCompleter* completer = nameEdit_->completer();
        if (!completer) return;
        if (!offer && !namesHeld_) {
            namesHeld_ = true;
            nameRole_ = completer->completionRole();
            completer->setCompletionRole(Qt::UserRole + 0x5A56);
        } else if (offer && namesHeld_) {
            namesHeld_ = false;
            completer->setCompletionRole(nameRole_);
        }
    }

    void OfferForTyped() {
        // Nor for a name that names no file: 열기 then says so, where a greyed button says nothing.
        if (openButton_ && !openButton_->isEnabled() &&
            (!TypedPatterns().isEmpty() || !TypedFolder().isEmpty() || !MissingText().empty()))
            openButton_->setEnabled(true);
    }

    // The name field's patterns ("*.xls;*.txt"); none when it names files.
    QStringList TypedPatterns() const {
        if (!nameEdit_) return {};
        const QString text = nameEdit_->text().trimmed();
        if (!text.contains(u'*') && !text.contains(u'?')) return {};
        QStringList patterns;
        for (const QString& p : text.split(u';', Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) patterns << p.trimmed();
        return patterns;
    }

    // The first name an open dialog would hand on that names no file (matched as the program
    // matches its paths), as typed; empty when there is none.
    // The first name the open dialog would hand on (a file the list selected for what was
    // typed, else the name typed) that names no file, matched as the program matches its
    // paths; empty when there is none.
    // What the dialog says of a name typed that names nothing: the folder it names where
    // that is missing (the dialog would name the file, or only the default extension of a
    // folder typed with a separator after it), else the file; empty when all are there.
    AnsiString MissingText() const {
        if (acceptMode() != AcceptOpen || !nameEdit_ || nameEdit_->text().trimmed().isEmpty()) return {};
        auto resolved = [](const QString& path) {
            return QString::fromStdString(ResolvePath(NativeToAnsiPath(path.toStdString())));
        };
        auto exists = [&](const QString& path) { return QFileInfo::exists(resolved(path)); };
        for (const QString& path : selectedFiles()) {
            // A name without its extension is also looked for with the default one, as the
            // dialog adds it.
            if (exists(path) || (QFileInfo(path).suffix().isEmpty() && !defaultSuffix().isEmpty() &&
                                 exists(path + u'.' + defaultSuffix())))
                continue;
            const QString folder = QFileInfo(resolved(path)).path();
            if (!QFileInfo(folder).isDir()) return FolderNotFoundText(FromQString(TypedFolderPart(folder)));
            return FileNotFoundText(FromQString(QFileInfo(path).fileName()));
        }
        return {};
    }

    // The folder part of the name typed ("sub\inner" of "sub\inner\list.xls"), or the whole
    // folder where the field holds no single path.
    QString TypedFolderPart(const QString& folder) const {
        QString text = nameEdit_->text().trimmed();
        if (text.contains(u'"')) return folder;
        const qsizetype cut = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
        if (cut < 0) return folder;
        text.truncate(cut);
        while (text.size() > 1 && (text.endsWith(u'/') || text.endsWith(u'\\'))) text.chop(1);
        return text.isEmpty() ? QStringLiteral("/") : text;
    }

    // The folder the name field names, from the folder shown or whole ("sub", "sub\inner",
    // "..", "/home/x"), matched as the program matches its paths; empty when it names none.
    QString TypedFolder() const {
        if (!nameEdit_) return {};
        const QString text = nameEdit_->text().trimmed();
        // Several quoted names, or a pattern, name no folder.
        if (text.isEmpty() || text.contains(u'"') || text.contains(u'*') || text.contains(u'?')) return {};
        const QFileInfo exact(QDir(directory()), text);
        if (exact.isDir()) return QDir::cleanPath(exact.absoluteFilePath());
        const AnsiString typed = FromQString(text);
        const bool whole = text.startsWith(u'/') || text.startsWith(u'\\') || (text.size() > 1 && text[1] == u':');
        const std::string path =
            ResolvePath(whole ? typed : NativeToAnsiPath(directory().absolutePath().toStdString()) + "\\" + typed);
        const QString native = QString::fromStdString(path);
        return QFileInfo(native).isDir() ? native : QString();
    }

    QLineEdit* nameEdit_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QWidget* namesList_ = nullptr;
    bool namesHeld_ = false;
    int nameRole_ = Qt::EditRole;
};

class TQtFileDialogService : public IFileDialogService {
public:
    bool Execute(TFileDialogRequest& r) override {
        EnsureWidgetApplication();
        TPatternFileDialog dlg;
        // The toolkit's own dialog, in the program's language whatever the desktop offers.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setProxyModel(new TLocalFileListModel(&dlg));
        dlg.setWindowTitle(ToQString(r.Title));
        dlg.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (r.Save) dlg.setFileMode(QFileDialog::AnyFile);
        else if (r.Options.Contains(ofAllowMultiSelect)) dlg.setFileMode(QFileDialog::ExistingFiles);
        else if (r.Options.Contains(ofFileMustExist)) dlg.setFileMode(QFileDialog::ExistingFile);
        else dlg.setFileMode(QFileDialog::AnyFile);
        if (!r.Options.Contains(ofOverwritePrompt)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
        QStringList filters;
        for (auto& [desc, pats] : ParseDialogFilter(r.Filter)) {
            QString p = ToQString(pats);
            p.replace(u';', u' ');
            filters << ToQString(desc) + " (" + p + ")";
        }
        if (!filters.isEmpty()) {
            // The list shows each filter's description as given; its patterns match names in
            // any case, as the file system's names are matched.
            dlg.setOption(QFileDialog::HideNameFilterDetails);
            dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
            dlg.setNameFilters(filters);
            int idx = std::clamp(r.FilterIndex, 1, int(filters.size())) - 1;
            dlg.selectNameFilter(filters[idx]);
        }
        if (!r.DefaultExt.empty()) dlg.setDefaultSuffix(ToQString(r.DefaultExt));
        if (!r.InitialDir.empty())
            dlg.setDirectory(QString::fromStdString(ResolvePath(r.InitialDir)));
        if (!r.FileName.empty()) dlg.selectFile(ToQString(ExtractFileName(r.FileName)));
        dlg.WatchNameField();
        // The type and date columns wide enough for the names of the file types and the dates,
        // the side bar for a folder's name.
        if (auto* view = dlg.findChild<QTreeView*>("treeView")) {
            view->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
            view->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
        }
        // The dialog frame, sizeable: a close box, no minimise or maximise button.
        const TFrameDecor decor = FrameDecorOf(bsSizeable, {biSystemMenu});
        SetFrameDecor(&dlg, &decor);
        // As wide as its columns want, within the screen it opens on, frame and all.
        const QSize room = ScreenRoom(&dlg);
        const QSize size(std::min(std::max(dlg.width(), 860), room.width()),
                         std::min(std::max(dlg.height(), 460), room.height()));
        if (auto* splitter = dlg.findChild<QSplitter*>("splitter")) splitter->setSizes({140, size.width() - 140});
        dlg.resize(size);
        if (dlg.exec() != QDialog::Accepted) return false;
        r.Files.clear();
        for (const QString& f : dlg.selectedFiles())
            r.Files.push_back(NativeToAnsiPath(f.toStdString()));
        if (r.Files.empty()) return false;
        r.FileName = r.Files.front();
        int fi = int(filters.indexOf(dlg.selectedNameFilter()));
        if (fi >= 0) r.FilterIndex = fi + 1;
        return true;
    }
};

// The toolkit's file dialogs, made on first use.
TQtFileDialogService& QtFileDialogs() {
    static TQtFileDialogService& service = *new TQtFileDialogService;  // never destroyed: the exit's handlers may still use it
    return service;
}
IFileDialogService* gFileDialogs = nullptr;
}  // namespace

IFileDialogService& FileDialogs() { return gFileDialogs ? *gFileDialogs : QtFileDialogs(); }

IFileDialogService* SetFileDialogService(IFileDialogService* s) {
    IFileDialogService* old = gFileDialogs ? gFileDialogs : &QtFileDialogs();
    gFileDialogs = s;
    return old;
}

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TComponent(AOwner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::DoExecute(bool save) {
    TFileDialogRequest r;
    r.Save = save;
    r.Title = Title;
    r.Filter = Filter;
    r.FilterIndex = FilterIndex;
    r.InitialDir = InitialDir;
    r.DefaultExt = DefaultExt;
    r.Options = Options;
    r.FileName = FileName;
    if (OnShow) OnShow(this);
    bool ok = FileDialogs().Execute(r);
    if (ok) {
        FileName = r.FileName;
        FilterIndex = r.FilterIndex;
        files_->Clear();
        for (const AnsiString& f : r.Files) files_->Add(f);
    }
    if (OnClose) OnClose(this);
    return ok;
}

bool TOpenDialog::Execute() { return DoExecute(false); }
bool TSaveDialog::Execute() { return DoExecute(true); }

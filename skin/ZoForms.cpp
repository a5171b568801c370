// The form decorator: shared set-up, data, frame layout, hit test and the non-client
// messages. Painting, the mouse, the states and the screen copy have their own sources.
#include "skin/ZoForms.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/SystemInfo.h"
#include "platform/controls/WindowFrame.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoBitmapUtils.h"
#include "skin/ZoSkinObjects.h"
#include "skin/ZoStatusBar.h"
#include "skin/ZoThemes.h"

// Both fonts are owned here and replaced whenever ReadFrameMetrics runs, also on a theme change,
// so a pointer to one must not be kept across messages.
TFont* CaptionFont = nullptr;
TFont* SmCaptionFont = nullptr;
TCustomImageList* FormGlyphs = nullptr;
// These values hold until ReadFrameMetrics asks the system; the layout of each decorator reads
// them afresh.
int FrameWidth = 4, CaptionHeight = 19, SmCaptionHeight = 16, CaptionButtonWidth = 18,
    CaptionButtonHeight = 18;
TZoMenuLinks ZoMenuLinks;

namespace {

// The caption glyphs, black (0) on magenta (13), made as resources at start-up.
int Ink(bool on) { return on ? 0 : 13; }
// Two crossing diagonals, each two pixels thick: column 4 is inked in rows 3 and 4 for one and in
// rows 11 and 12 for the other.
int CloseGlyph(int x, int y) {
    return Ink(x >= 4 && x <= 11 && (x - y == 0 || x - y == 1 || x + y == 15 || x + y == 16));
}
int MinimizeGlyph(int x, int y) { return Ink(y >= 12 && y <= 13 && x >= 4 && x <= 11); }
bool BoxEdge(int x, int y, int l, int t, int r, int b) {
    const bool inside = x >= l && x <= r && y >= t && y <= b;
    // The top edge is two pixels thick, like a caption; the other three edges are one.
    return inside && (x == l || x == r || y == b || y == t || y == t + 1);
}
int MaximizeGlyph(int x, int y) { return Ink(BoxEdge(x, y, 3, 3, 12, 12)); }
int RestoreGlyph(int x, int y) {
    const bool front = BoxEdge(x, y, 3, 6, 10, 12);
    // The excluded area is the inside of the front box. It cuts the rear box's bottom edge at row
    // 8, columns 5 to 9, so the front box seems to cover it.
    const bool behind = BoxEdge(x, y, 5, 2, 12, 8) && !(x > 3 && x < 10 && y > 7 && y < 12);
    return Ink(front || behind);
}
int RollupGlyph(int x, int y) {
    // Each row is a pixel shorter at both ends: row 6 spans columns 4 to 11, row 9 only 7 and 8, a
    // triangle pointing down.
    const int k = y - 6;
    return Ink(k >= 0 && k <= 3 && x >= 4 + k && x <= 11 - k);
}
int TrayGlyph(int x, int y) {
    // An ellipse centred between pixels, so it comes out symmetric: rows 11 and 12 span columns 5
    // to 10, rows 10 and 13 span 6 to 9.
    const double dx = (x - 7.5) / 3.5, dy = (y - 11.5) / 2.0;
    return Ink(dx * dx + dy * dy <= 1.0);
}
int MoveGlyph(int x, int y) {
    const bool stem = ((x == 7 || x == 8) && y >= 2 && y <= 13) || ((y == 7 || y == 8) && x >= 2 && x <= 13);
    // Twice the distance from the middle line at 7.5, which keeps it whole: columns 7 and 8 give
    // 1, columns 6 and 9 give 3. The upper arrow head thus grows from two pixels in row 1 to eight
    // in row 4.
    const int cx = std::min(std::abs(x * 2 - 15), 15), cy = std::min(std::abs(y * 2 - 15), 15);
    const bool head = (y <= 4 || y >= 11) ? cx <= 2 * (y <= 4 ? y - 1 : 14 - y) + 1 && (y >= 1 && y <= 14)
                                          : (x <= 4 || x >= 11) && cy <= 2 * (x <= 4 ? x - 1 : 14 - x) + 1;
    return Ink(stem || head);
}
int SizeGlyph(int x, int y) {
    const bool stem = x >= 3 && x <= 12 && (x - y == 0 || x - y == 1);
    // Two corner triangles: the upper one covers columns 2 to 6 in row 2 and only column 2 in row
    // 6, the lower one mirrors it.
    const bool head = (x >= 2 && y >= 2 && x <= 6 && y <= 6 && x + y <= 8) ||
                      (x >= 9 && y >= 9 && x <= 13 && y <= 13 && x + y >= 22);
    return Ink(stem || head);
}

struct TGlyphArt {
    const char* name;
    int size;
    int (*art)(int, int);
};
// The order matters: InitFormDecoration loads the first six into FormGlyphs, so their positions
// here are the image indexes. New glyphs belong after them.
const TGlyphArt kGlyphs[] = {
    {"ZO_FORM_CLOSE", 16, CloseGlyph},     {"ZO_FORM_MINIMIZE", 17, MinimizeGlyph},
    {"ZO_FORM_MAXIMIZE", 16, MaximizeGlyph}, {"ZO_FORM_RESTORE", 16, RestoreGlyph},
    {"ZO_FORM_ROLLUP", 16, RollupGlyph},   {"ZO_FORM_TRAY", 16, TrayGlyph},
    {"ZO_FORM_MOVE", 16, MoveGlyph},       {"ZO_FORM_SIZE", 16, SizeGlyph},
};

void RegisterFormGlyphs() {
    // A resource already registered under the same name is kept, so a second start-up adds nothing
    // and a bitmap supplied earlier wins.
    for (const TGlyphArt& g : kGlyphs)
        if (!FindResource(g.name, RT_BITMAP)) RegisterResource(g.name, RT_BITMAP, FourBitBitmapFile(g.size, g.size, g.art));
}

// Raised before use, so the first decorator gets 1 and no two in the process share an icon id
// until the counter wraps.
unsigned gTrayIds = 0;

}  // namespace

// The caller owns the font. Null gives a plain default font, and an empty name or a height of zero
// or less leaves that part at its default.
TFont* MakeNonClientFont(const TNonClientFont* f) {
    auto* font = new TFont;
    if (!f) return font;
    if (!f->Name.empty()) font->SetName(f->Name);
    // Negative by the platform's convention: the height then measures the characters without the
    // cell's extra leading.
    if (f->Height > 0) font->SetHeight(-f->Height);
    if (f->Bold) font->SetStyle({fsBold});
    return font;
}

void ReadFrameMetrics() {
    UseThemes();
    delete CaptionFont;
    delete SmCaptionFont;
    NONCLIENTMETRICS m;
    // When the query fails m holds nothing usable, so both fonts are made from null, as defaults.
    const bool known = SystemParametersInfo(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0);
    CaptionFont = MakeNonClientFont(known ? &m.lfCaptionFont : nullptr);
    SmCaptionFont = MakeNonClientFont(known ? &m.lfSmCaptionFont : nullptr);
    FrameWidth = GetSystemMetrics(SM_CXFRAME);
    CaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    SmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
    CaptionButtonWidth = GetSystemMetrics(SM_CXSIZE);
    CaptionButtonHeight = GetSystemMetrics(SM_CYSIZE);
}

void InitFormDecoration() {
    ReadFrameMetrics();
    RegisterFormGlyphs();
    delete FormGlyphs;
    FormGlyphs = new TCustomImageList(16, 16);
    FormGlyphs->SetMasked(true);
    for (int i = 0; i < 6; ++i) {
        TBitmap b;
        b.LoadFromResourceName(0, kGlyphs[i].name);
        // Magenta is the background the glyph functions return as 13; naming it the mask colour
        // leaves only the ink to be drawn.
        FormGlyphs->AddMasked(&b, TColor(RGB(255, 0, 255)));
    }
}

// The pointers are cleared as well as freed, because InitFormDecoration and ReadFrameMetrics
// delete whatever they still hold.
void DoneFormDecoration() {
    delete FormGlyphs;
    FormGlyphs = nullptr;
    delete CaptionFont;
    CaptionFont = nullptr;
    delete SmCaptionFont;
    SmCaptionFont = nullptr;
}

// Looks only at the components the form owns directly and takes the first active decorator; a null
// form gives null.
TZoCustomForm* FindActiveZoForm(TCustomForm* Form) {
    for (int i = 0; Form && i < Form->ComponentCount(); ++i)
        if (auto* z = dynamic_cast<TZoCustomForm*>(Form->Components(i)); z && z->Active()) return z;
    return nullptr;
}

TZoCustomForm* GetParentZoForm(TControl* Control) {
    // Climbs to the control without a parent. If that is not a form, as with a control not yet
    // placed on one, the cast makes the result null.
    TControl* top = Control;
    while (top && top->Parent()) top = top->Parent();
    return FindActiveZoForm(dynamic_cast<TCustomForm*>(top));
}

// ---- Construction ---------------------------------------------------------------------------

TZoCustomForm::TZoCustomForm(TComponent* AOwner)
    : TZoHook(AOwner),
      borderIcons_{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiRollup, kbiTray},
      constraints_(std::make_unique<TSizeConstraints>()),
      blending_(std::make_unique<TZoBlending>()),
      shadow_(std::make_unique<TZoShadow>()),
      gravitation_(std::make_unique<TZoGravitation>()),
      dragging_(std::make_unique<TZoDragging>()),
      animation_(std::make_unique<TZoAnimation>()),
      systemMenuOptions_(std::make_unique<TZoPopupMenuOptions>()),
      trayMenuOptions_(std::make_unique<TZoPopupMenuOptions>()),
      screenCopy_(std::make_unique<TZoBitmap>()) {
    // While the form is loading its properties arrive one by one; DoLoaded does a single update
    // when all are known.
    auto update = [this](TObject*) {
        if (!Loading()) Update();
    };
    blending_->OnChange = update;
    shadow_->OnChange = update;
    if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) {
        caption_ = cp949::ToWide(form->Caption());
        form->SetBorderStyle(bsSizeable);
        form->SetBorderIcons({biMinimize});
        // A child window does not minimize the application and has no tray button, so the wider
        // defaults set above are narrowed.
        if (form->FormStyle() == fsMDIChild) {
            minimizeApplication_ = false;
            gravitation_->SetSize(9);
            borderIcons_ = {kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiRollup};
        }
    }
    // Made at design time too, so the destructor frees it without a test. Only the tray data is
    // left out then.
    trayWindow_ = AllocateHWnd([this](TMessage& m) { MsgTrayWndProc(m); });
    if (!Designing()) {
        trayData_.hWnd = trayWindow_;
        trayData_.uID = ++gTrayIds;
        trayData_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        trayData_.uCallbackMessage = WM_TRAYNOTIFY;
    }
}

TZoCustomForm::~TZoCustomForm() {
    SetDestroying();
    // Fetched before SetWinControl lets go of the window. The steps that touch the form are
    // skipped when it is itself being destroyed.
    TCustomForm* form = GetForm();
    // A client window that stays gets its procedure back (unless another took it since).
    if (form && !form->Destroying())
        if (TWinControl* client = MDIClient(); client && client->WindowProcOwner() == this)
            client->SetWindowProc(prevClientProc_);
    SetWinControl(nullptr);
    // A form that stays gets the window system's frame back.
    if (form && !form->Destroying()) form->FrameChanged();
    // The saved handlers go back only if they were taken, and only while the application object
    // still exists.
    if (appEventsHooked_ && Application) {
        Application->OnRestore = savedAppRestore_;
        Application->OnMinimize = savedAppMinimize_;
    }
    if (!Designing()) Shell_NotifyIcon(NIM_DELETE, &trayData_);
    DeallocateHWnd(trayWindow_);
}

void TZoCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TZoHook::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    // The link is held twice, as its own type and as a component. The notification brings only the
    // component, so that one is compared and both are cleared together.
    if (AComponent == menuBarComponent_) menuBar_ = nullptr, menuBarComponent_ = nullptr;
    if (AComponent == windowMenuComponent_) windowMenu_ = nullptr, windowMenuComponent_ = nullptr;
    if (AComponent == systemMenuLink_) systemMenuLink_ = nullptr;
    if (AComponent == trayMenuLink_) trayMenuLink_ = nullptr;
    // The entry stays and only loses its child, so the positions of the others, which menu items
    // use as indexes, do not shift.
    for (TWindowMenuEntry& e : windowEntries_)
        if (e.Child == AComponent) e.Child = nullptr;
}

namespace {
template <class T>
void Relink(TComponent* self, T*& field, T* value, TComponent*& asComponent, TComponent* valueComponent) {
    // The old component is released before the new one is registered, so linking the same one
    // again ends with the notification in place. A null value just clears the link.
    if (asComponent) asComponent->RemoveFreeNotification(self);
    field = value;
    asComponent = value ? valueComponent : nullptr;
    if (asComponent) asComponent->FreeNotification(self);
}
}  // namespace

void TZoCustomForm::SetMenuBarLink(TZoCustomMenuBar* Bar, TComponent* AsComponent) {
    Relink(this, menuBar_, Bar, menuBarComponent_, AsComponent);
}

void TZoCustomForm::SetWindowMenuLink(TZoCustomItem* Item, TComponent* AsComponent) {
    Relink(this, windowMenu_, Item, windowMenuComponent_, AsComponent);
}

void TZoCustomForm::SetSystemMenuLink(TPopupMenu* Value) {
    // A popup menu is a component itself, so one field is enough; c only gives Relink its second
    // pointer and is dropped afterwards.
    TComponent* c = systemMenuLink_;
    Relink(this, systemMenuLink_, Value, c, Value);
}

void TZoCustomForm::SetTrayMenuLink(TPopupMenu* Value) {
    TComponent* c = trayMenuLink_;
    Relink(this, trayMenuLink_, Value, c, Value);
}

// ---- Properties --------------------------------------------------------------------------------

void TZoCustomForm::SetBorderStyle(TZoBorderStyle Value) {
    if (Value == borderStyle_) return;
    borderStyle_ = Value;
    if (!Loading()) Update();
}

void TZoCustomForm::SetBorderIcons(TZoBorderIcons Value) {
    if (Value == borderIcons_) return;
    borderIcons_ = Value;
    if (!Loading()) Update();
}

void TZoCustomForm::SetCaption(const WideString& Value) {
    if (Value == caption_) return;
    // Set before the form's text, so that the CM_TEXTCHANGED this causes finds the same caption in
    // DoAfterMessage and does nothing more, as long as the text survives the cp949 round trip.
    caption_ = Value;
    if (TCustomForm* form = GetForm()) form->SetText(cp949::FromWide(Value));
    if (TZoCustomForm* parent = GetMDIParentZoForm()) parent->UpdateWindowMenu();
    UpdateNonClientArea();
}

void TZoCustomForm::SetStayOnTop(bool Value) {
    // There is no early return for an equal value: DoLoaded calls this with the stored value to
    // apply it to the window.
    stayOnTop_ = Value;
    if (Designing()) return;
    if (TCustomForm* form = GetForm())
        SetWindowPos(form->Handle(), Value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// With a form as owner its own constraints are the ones in force, so there is a single set;
// constraints_ serves only other owners.
TSizeConstraints* TZoCustomForm::Constraints() const {
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) return form->Constraints();
    return constraints_.get();
}

void TZoCustomForm::SetConstraints(TSizeConstraints* Value) {
    TSizeConstraints* limits = Constraints();
    limits->Assign(Value);
    if (TCustomForm* form = GetForm()) {
        int w = form->Width(), h = form->Height();
        // Only the minimum is enforced at once: a form 200 wide given MinWidth 300 grows to 300. A
        // limit of 0 means none.
        if (limits->MinWidth > 0 && w < limits->MinWidth) w = limits->MinWidth;
        if (limits->MinHeight > 0 && h < limits->MinHeight) h = limits->MinHeight;
        if (w != form->Width() || h != form->Height()) form->SetBounds(form->Left(), form->Top(), w, h);
    }
    if (!Loading()) Update();
}

// Tries the form's icon, then the application's, then the system's standard one. The caller owns
// the copy returned and must free it.
HICON CopySmallFormIcon(TCustomForm* Form) {
    HICON standard = nullptr;
    HICON source = nullptr;
    if (Form && !Form->Icon()->Empty()) source = Form->Icon()->Handle();
    else if (Application && !Application->Icon()->Empty()) source = Application->Icon()->Handle();
    else source = standard = LoadIcon(nullptr, IDI_APPLICATION);
    int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    // A system that reports no small icon size gets the size of a caption button instead.
    if (cx == 0) cx = GetSystemMetrics(SM_CXSIZE);
    if (cy == 0) cy = GetSystemMetrics(SM_CYSIZE);
    HICON copy = CopyImage(source, IMAGE_ICON, cx, cy, LR_COPYFROMRESOURCE);
    // Only the icon loaded here is freed; one taken from the form or the application still belongs
    // to its TIcon.
    if (standard) DestroyIcon(standard);
    return copy;
}

TIcon* TZoCustomForm::GetIcon() {
    if (icon_) return icon_.get();
    // Made at the first request and kept. If no icon could be copied, an empty one is returned
    // rather than null.
    icon_ = std::make_unique<TIcon>();
    if (HICON h = CopySmallFormIcon(GetForm())) icon_->SetHandle(h);
    return icon_.get();
}

bool TZoCustomForm::MDIChild() {
    TCustomForm* form = GetForm();
    return form && form->FormStyle() == fsMDIChild;
}

bool TZoCustomForm::MDIParent() {
    TCustomForm* form = GetForm();
    return form && form->FormStyle() == fsMDIForm;
}

TRect TZoCustomForm::MDIClientRect(TCustomForm* Parent) {
    const TWinControl* client = FindControl(Parent->ClientHandle());
    return client ? client->ClientRect() : Parent->ClientRect();
}

// ---- Layout ------------------------------------------------------------------------------------

TRect TZoCustomForm::GetClientBounds() {
    // In window coordinates and without the shadow, which width_ and height_ leave out. With the
    // initial metrics, a 300 by 200 window has its client area from 4, 23 to 296, 196.
    TRect r{0, 0, width_, height_};
    if (MDIChild() && windowState_ == kwsMaximized) return r;
    if (borderStyle_ == kbsNone) return r;
    r.Left += FrameWidth;
    r.Right -= FrameWidth;
    r.Bottom -= FrameWidth;
    r.Top = FrameWidth + (borderStyle_ == kbsToolWindow ? SmCaptionHeight : CaptionHeight);
    return r;
}

TRect TZoCustomForm::GetClientRect() {
    TRect r = GetClientBounds();
    return {0, 0, r.Width(), r.Height()};
}

// Walks the buttons from right to left, with x as the left edge of the next slot, so a button's
// place depends on which ones to its right exist. An empty rectangle means the button is not
// shown. Unthemed, 300 wide and with the initial metrics, close starts at 278, maximize at 260 and
// minimize at 244.
TRect TZoCustomForm::GetCaptionButtonRect(TZoBorderIcon Icon) {
    if (!borderIcons_.Contains(Icon)) return {};
    const TRect c = GetClientBounds();
    TRect band{c.Left, FrameWidth + 1, c.Right, c.Top};
    const int h = band.Height();
    // The system menu icon sits alone at the left, a square as high as the band, so it takes no
    // part in the walk below.
    if (Icon == kbiSystemMenu) return {band.Left, band.Top, band.Left + h, band.Bottom};
    const bool themed = Themed();
    const bool tool = borderStyle_ == kbsToolWindow;
    const bool minimized = windowState_ == kwsMinimized;
    int bw = h - 2, bh = h - 4;
    if (themed) {
        bw = bh = h - 4;
        band.Top = FrameWidth;
    }
    auto place = [&](int x) { return TRect{x, band.Top + 2, x + bw, band.Top + 2 + bh}; };
    int x = c.Right - 2 - bw + (themed && tool ? 2 : 0);
    if (borderIcons_.Contains(kbiClose)) {
        if (Icon == kbiClose) return place(x);
        x -= bw + 2;
    }
    // A tool window has only the close button and the system menu, both dealt with above.
    if (tool) return {};
    // Unthemed, maximize and minimize touch each other; a visual style leaves two pixels between
    // them.
    const int step = bw + (themed ? 2 : 0);
    // A minimized window has no maximize, rollup, tray or help button. As x does not move for
    // them, minimize slides right into the free place.
    if (borderIcons_.Contains(kbiMaximize) && !minimized) {
        if (Icon == kbiMaximize) return place(x);
        x -= step;
    }
    if (borderIcons_.Contains(kbiMinimize)) {
        if (Icon == kbiMinimize) return place(x);
        x -= step;
    }
    if (themed) {
        // The visual style has no rollup or tray button; help only without them.
        if (Icon == kbiRollup || Icon == kbiTray) return {};
        if (borderIcons_.Contains(kbiRollup) || borderIcons_.Contains(kbiTray)) return {};
        return Icon == kbiHelp && !minimized && windowState_ != kwsRollup ? place(x - 2) : TRect{};
    }
    if (borderIcons_.Contains(kbiRollup) && !minimized) {
        x -= 2;
        if (Icon == kbiRollup) return place(x);
        x -= bw;
    }
    if (borderIcons_.Contains(kbiTray) && !minimized) {
        if (Icon == kbiTray) return place(x);
        x -= bw;
    }
    if (Icon == kbiHelp && !minimized && windowState_ != kwsRollup) return place(x - 2);
    return {};
}

namespace {

// The size grip of a status bar on the form, in window coordinates (client bounds c); empty
// when no bar shows one.
TRect StatusBarGrip(TWinControl* parent, const TRect& c) {
    // Searches depth first through nested window controls; the first bar found with a visible grip
    // wins.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (auto* bar = dynamic_cast<TZoCustomStatusBar*>(child); bar && bar->IsSizeGripVisible()) {
            TRect g = bar->GetGripperRect();
            // The difference of the two screen origins is the bar's place inside the form's client
            // area; adding the client corner c turns it into window coordinates.
            const TPoint origin = bar->ClientToScreen({0, 0});
            const TPoint client = GetParentForm(bar)->ClientToScreen({0, 0});
            OffsetRect(g, origin.X - client.X + c.Left, origin.Y - client.Y + c.Top);
            return g;
        }
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            const TRect g = StatusBarGrip(w, c);
            if (!IsRectEmpty(g)) return g;
        }
    }
    return {};
}

}  // namespace

// Returns the decorator's own code, which WMNCHitTest translates: 0 client, 1 caption, 2 to 5 the
// sides, 7 to 10 the corners, 11 to 17 the buttons. Later tests overwrite earlier ones, so their
// order sets the precedence.
int TZoCustomForm::GetHitTest(int X, int Y) {
    const TRect c = GetClientBounds();
    int code = 0;
    if (Y < c.Top && X < width_) code = 1;
    static const struct {
        TZoBorderIcon icon;
        int code;
    } buttons[] = {{kbiSystemMenu, 17}, {kbiClose, 11}, {kbiMinimize, 13}, {kbiMaximize, 14},
                   {kbiHelp, 12},       {kbiRollup, 15}, {kbiTray, 16}};
    // A button that is not shown has an empty rectangle, which contains no point, so it needs no
    // test of its own.
    for (const auto& b : buttons)
        if (PtInRect(GetCaptionButtonRect(b.icon), TPoint{X, Y})) code = b.code;
    // In these states the edges do not size the window, so only caption and buttons count.
    if (windowState_ == kwsMaximized || windowState_ == kwsMinimized || windowState_ == kwsRollup) return code;
    const int caption = borderStyle_ == kbsToolWindow ? SmCaptionHeight : CaptionHeight;
    // The corner zones reach 20 pixels along an edge so that they are easy to hit: at width 300, X
    // up to 19 is the left corner and X from 281 the right.
    auto byX = [&](int low, int high, int mid) { return X <= 19 ? low : X > width_ - 20 ? high : mid; };
    auto byY = [&](int low, int high, int mid) { return Y <= 19 ? low : Y > height_ - 20 ? high : mid; };
    if (borderStyle_ != kbsNone) {
        // The top edge lies above the caption, FrameWidth rows high; a hit there overrides the
        // caption code and any button.
        if (Y < c.Top - caption) code = byX(7, 8, 3);
        else if (c.Bottom < Y && Y < height_) code = byX(9, 10, 5);
        else if (X < c.Left) code = byY(7, 9, 2);
        else if (c.Right < X && X < width_) code = byY(8, 10, 4);
    }
    // Tested last, so the grip acts as the bottom right corner though it lies inside the client
    // area, and also on a form without a border.
    if (TCustomForm* form = GetForm(); form && PtInRect(StatusBarGrip(form, c), TPoint{X, Y})) code = 10;
    return code;
}

TZoCustomForm::TSizeLimits TZoCustomForm::SizeLimits() {
    const TSizeConstraints* c = Constraints();
    // A copy: what the form's handler changes applies to this answer only, not to the stored
    // constraints.
    TSizeLimits limits{c->MinWidth, c->MinHeight, c->MaxWidth, c->MaxHeight};
    // The form holds its size to what its handler makes of the limits: so do the track sizes.
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (form && form->OnConstrainedResize)
        form->OnConstrainedResize(form, limits.MinWidth, limits.MinHeight, limits.MaxWidth, limits.MaxHeight);
    return limits;
}

TPoint TZoCustomForm::GetMinTrackSize() {
    const TSizeLimits c = SizeLimits();
    // Without a limit of its own the window still keeps 150 by 40, so it cannot be dragged down to
    // nothing.
    return {c.MinWidth > 0 ? c.MinWidth : 150, c.MinHeight > 0 ? c.MinHeight : 40};
}

TPoint TZoCustomForm::GetMaxTrackSize() {
    const TSizeLimits c = SizeLimits();
    const TRect m = GetMaximizedRect();
    return {c.MaxWidth > 0 ? c.MaxWidth : m.Width(), c.MaxHeight > 0 ? c.MaxHeight : m.Height()};
}

HRGN TZoCustomForm::GetRegion() {
    // No visual style here draws a caption shape of its own: the whole rectangle.
    return CreateRectRgn(0, 0, width_, height_);
}

bool TZoCustomForm::ShadowShown() const { return shadow_->Enabled() && shadow_->Size() > 0 && windowState_ != kwsMaximized; }

HRGN TZoCustomForm::GetShadowedRegion() {
    // The union of the window's rectangle and the same one moved by the shadow size. For 300 by
    // 200 and a shadow of 5 it reaches 305 by 205, without the 5 pixel squares at the top right
    // and bottom left. The caller owns the result.
    HRGN rgn = GetRegion();
    if (ShadowShown()) {
        HRGN moved = GetRegion();
        OffsetRgn(moved, shadow_->Size(), shadow_->Size());
        CombineRgn(rgn, rgn, moved, RGN_OR);
        DeleteObject(moved);
    }
    return rgn;
}

void TZoCustomForm::ChangeSize() {
    if (performance_ == ksfpPersistentBuffer) {
        if (!persistentBuffer_) persistentBuffer_ = std::make_unique<TZoBitmap>();
        // At least one pixel each way, so that the buffer is a usable bitmap even when the window
        // has no size.
        persistentBuffer_->SetSize(std::max(1, fullWidth_), std::max(1, fullHeight_));
    }
    {
        // Drawing is off while the region is set, since SetWindowRgn with redraw can send messages
        // back to this window before it returns.
        drawingEnabled_ = false;
        auto enable = ScopeExit([this] { drawingEnabled_ = true; });
        HRGN rgn = GetShadowedRegion();
        // The window system owns the region once it is set, so it is freed here only when there
        // was no window to give it to.
        if (TWinControl* c = GetWinControl(); c && c->HandleAllocated()) SetWindowRgn(c->Handle(), rgn, true);
        else DeleteObject(rgn);
    }
    if (OnResize) OnResize(this);
}

// Makes the window system ask for the frame again by changing the height by one and back, then
// corrects the size so that the client area stays as it was. Does nothing before the decorator is
// active, at design time or when called from within itself.
void TZoCustomForm::Update() {
    TCustomForm* form = GetForm();
    if (!Active() || !form || Designing() || updating_) return;
    updating_ = true;
    // The old value is put back rather than false, because Update can run inside another move that
    // is the decorator's own.
    const bool was = ownMove_;
    ownMove_ = true;
    auto done = ScopeExit([this, was] {
        updating_ = false;
        ownMove_ = was;
    });
    const int cw = form->ClientWidth(), ch = form->ClientHeight();
    form->SetBounds(form->Left(), form->Top(), form->Width(), form->Height() + 1);
    form->SetBounds(form->Left(), form->Top(), form->Width(), form->Height() - 1);
    // If a new border style makes the client area 3 pixels higher, dh is -3 and the form is made 3
    // lower, so the controls keep their room.
    const int dw = cw - form->ClientWidth(), dh = ch - form->ClientHeight();
    if (dw || dh) form->SetBounds(form->Left(), form->Top(), form->Width() + dw, form->Height() + dh);
    form->Invalidate();
    UpdateNonClientArea();
}

// ---- Messages ----------------------------------------------------------------------------------

void TZoCustomForm::HookMessage(TMessage& m) {
    // Cases that call MessageHandled answer the message here. The others may act on it but let it
    // go on to the window, and DoAfterMessage gets its turn afterwards.
    switch (m.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(m); break;
    case WM_NCHITTEST: WMNCHitTest(m); break;
    case WM_NCACTIVATE: WMNCActivate(m); break;
    case WM_NCPAINT:
        UpdateNonClientArea();
        m.Result = 0;
        MessageHandled();
        break;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(m); break;
    case WM_ERASEBKGND: WMEraseBkgnd(m); break;
    case WM_SYSCOMMAND: WMSysCommand(m); break;
    case WM_ACTIVATE:
        if (!active_ && reinterpret_cast<TWMActivate&>(m).Minimized) Minimize();
        break;
    case WM_NCMOUSEMOVE: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP:
        WMNCMouse(m);
        break;
    case WM_MOUSEMOVE: case WM_LBUTTONUP: WMClientMouse(m); break;
    case WM_MDIACTIVATE: MDIActivate(m); break;
    case WM_THEMECHANGED:
        // The metrics and fonts are shared, so reading them here changes them for the other
        // decorators too.
        ReadFrameMetrics();
        m.Result = 0;
        MessageHandled();
        break;
    case WM_UPDATENONCLIENTAREA:
        // 13 is the mark DoAfterMessage posts after a text change: the caption style it took away
        // is put back before the repaint.
        if (m.WParam == 13) SetWindowLong(GetHandle(), GWL_STYLE, GetWindowLong(GetHandle(), GWL_STYLE) | WS_CAPTION);
        UpdateNonClientArea();
        MessageHandled();
        break;
    case WM_MAXIMIZE:
        Maximize();
        MessageHandled();
        break;
    case WM_STARTACTION:
        // DoLoaded posts startState_ itself as the WParam, so these numbers have to agree with the
        // values of the window states.
        switch (m.WParam) {
        case 1: Maximize(); break;
        case 2: Minimize(); break;
        case 3: Rollup(); break;
        case 4: MinToTray(); break;
        default: break;
        }
        MessageHandled();
        break;
    case CM_PAINTTOBITMAP: CMPaintToBitmap(m); break;
    case WM_GETSKINFORM:
        // Answers with the decorator's address, so code that has only a window handle can find the
        // decorator behind it.
        m.Result = LRESULT(this);
        MessageHandled();
        break;
    default: break;
    }
}

void TZoCustomForm::WMNCCalcSize(TMessage& m) {
    if (m.WParam) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
        const WINDOWPOS* wp = p->lppos;
        // The new place is taken from the window position when there is one, since the decorator's
        // own sizes may still be the old ones; only the margins come from them.
        TRect r = wp ? TRect{wp->x, wp->y, wp->x + wp->cx, wp->y + wp->cy} : p->rgrc[0];
        const TRect c = GetClientBounds();
        r.Left += c.Left;
        r.Top += c.Top;
        // Takes off frame and shadow together: with a full width of 305, a shadow of 5 and a frame
        // of 4, c.Right is 296 and 9 pixels go.
        r.Right -= fullWidth_ - c.Right;
        r.Bottom -= fullHeight_ - c.Bottom;
        p->rgrc[0] = r;
        p->rgrc[1] = r;
    }
    // Zero tells the window system to use the rectangle as it now stands. When WParam is zero it
    // stays as it was sent.
    m.Result = 0;
    MessageHandled();
}

void TZoCustomForm::WMNCHitTest(TMessage& m) {
    // The halves are read as signed 16 bit numbers, because a monitor left of or above the primary
    // one has negative coordinates: 0xFFF6 is -10, not 65526.
    const TPoint p = NormalizePoint({Smallint(m.LParamLo()), Smallint(m.LParamHi())});
    const int code = GetHitTest(p.X, p.Y);
    const bool sizeable = dragging_->Sizeable && windowState_ != kwsMaximized;
    // The answer for whatever the switch does not match, and for a caption or an edge when moving
    // or sizing is turned off, so the window system starts no drag there.
    LRESULT r = HTCLIENT;
    switch (code) {
    case 1: if (dragging_->Moveable) r = HTCAPTION; break;
    case 2: if (sizeable) r = HTLEFT; break;
    case 3: if (sizeable) r = HTTOP; break;
    case 4: if (sizeable) r = HTRIGHT; break;
    case 5: if (sizeable) r = HTBOTTOM; break;
    case 7: if (sizeable) r = HTTOPLEFT; break;
    case 8: if (sizeable) r = HTTOPRIGHT; break;
    case 9: if (sizeable) r = HTBOTTOMLEFT; break;
    case 10: if (sizeable) r = HTBOTTOMRIGHT; break;
    case 11: r = HTCLOSE; break;
    case 12: r = HTHELP; break;
    case 13: r = HTMINBUTTON; break;
    case 14: r = HTMAXBUTTON; break;
    // The window system has no code for these buttons that fits. As HTBORDER it takes no action of
    // its own, and the clicks still arrive as non-client mouse messages for WMNCMouse.
    case 15: case 16: case 17: case 18: r = HTBORDER; break;
    default: break;
    }
    m.Result = r;
    MessageHandled();
}

void TZoCustomForm::WMNCActivate(TMessage& m) {
    active_ = m.WParam != 0;
    // Done once, at the first activation, whichever way it goes, so later ones do not take the
    // application's events again and save the decorator's own handlers as the old ones.
    if (!ncActivated_) {
        ncActivated_ = true;
        if (GetForm() && minimizeApplication_) HookApplicationEvents();
    }
    TWinControl* c = GetWinControl();
    const bool owned = c && GetWindowLong(c->Handle(), GWL_HWNDPARENT) != 0;
    if (!active_) {
        UpdateNonClientArea();
        // When a window is deactivated a nonzero result lets the change go on; zero would hold it
        // back.
        m.Result = 1;
        MessageHandled();
    } else if (!owned) {
        // Not marked as handled, so the window's own processing follows; DoAfterMessage paints the
        // frame again over what that may have drawn.
        UpdateNonClientArea();
    } else if (MDIChild()) {
        m.Result = 0;
    } else {
        UpdateNonClientArea();
        m.Result = 0;
        MessageHandled();
    }
}

void TZoCustomForm::WMSysCommand(TMessage& m) {
    // The window system uses the low four bits itself: a move by the caption can arrive as 0xF012
    // and is SC_MOVE, 0xF010, only after the mask.
    const WPARAM cmd = m.WParam & 0xFFF0;
    if (cmd == SC_KEYMENU) {
        const char ch = char(m.LParam & 0xFF);
        // Space, minus or no character at all asks for the system menu; any other character is
        // meant for the menu bar.
        if (ch != ' ' && ch != '-' && ch != 0) {
            if (!GetCapture() && menuBar_ && ZoMenuLinks.EnterLoop) {
                // Posted before the loop is entered, so that the key already waits in the queue
                // when the loop starts reading and can pick the item.
                PostMessage(GetHandle(), WM_CHAR, WPARAM(Byte(ch)), 0);
                ZoMenuLinks.EnterLoop(menuBar_);
                m.Result = 1;
            }
            return;
        }
        SysMenu();
    } else if (cmd == SC_MOUSEMENU) {
        SysMenu();
    } else if (cmd == SC_MAXIMIZE) {
        // The window manager maximized the window (the platform tells of it after the fact):
        // the decorator's own maximize, its event and state, in the place the window has.
        if (windowState_ == kwsMaximized) return;
        // Maximize runs event handlers, which may free this decorator; the token tells the
        // clean-up whether the member still exists.
        auto alive = AliveToken();
        systemMaximize_ = true;
        auto done = ScopeExit([&] {
            if (!alive.expired()) systemMaximize_ = false;
        });
        Maximize();
    } else if (cmd == SC_RESTORE) {
        Restore();
    } else if (cmd == SC_MINIMIZE) {
        // Without the mark the command comes from the user or the system, so the decorator's own
        // action runs first.
        if (!minimizePosted_) {
            Minimize();
            return;
        }
        // The command Minimize posted: the window system minimizes the window now. The
        // decorator takes back the state it had, so that the window comes back in it; the
        // events were the action's, which has run already.
        minimizePosted_ = false;
        if (windowState_ != kwsMinimized) return;
        auto alive = AliveToken();
        // Restore is used here only to bring the state back. The flag keeps its events quiet, and
        // the token again guards the reset.
        quietActions_ = true;
        auto loud = ScopeExit([&] {
            if (!alive.expired()) quietActions_ = false;
        });
        Restore();
    }
}

void TZoCustomForm::DoAfterMessage(TMessage& m, bool&) {
    switch (m.Msg) {
    case WM_SIZE:
        HoldWindowSize(m);
        // A maximized child fills the client area, so it has to follow each size change of its
        // parent.
        if (MDIParent() && IsMDIChildMaximized()) {
            TCustomForm* form = GetForm();
            if (TCustomForm* child = form->ActiveMDIChild()) {
                const TRect r = MDIClientRect(form);
                child->SetBounds(0, 0, r.Width(), r.Height());
            }
        }
        break;
    case CM_TEXTCHANGED: {
        // The form's text changed: the caption follows.
        TCustomForm* form = GetForm();
        if (!form) break;
        const WideString text = cp949::ToWide(form->Caption());
        // Equal text means the change came from SetCaption, which has done the rest already.
        if (text != caption_) {
            // The caption is ours to paint: the window system's goes until the repaint.
            const HWND h = GetHandle();
            SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~LPARAM(WS_CAPTION));
            caption_ = text;
            // Posted, not sent, so the caption style returns and the frame is painted only after
            // the messages now running are done.
            PostMessage(h, WM_UPDATENONCLIENTAREA, 13, 0);
            if (MDIChild() && windowState_ == kwsMaximized) ChangeMDIParentCaption();
            if (TZoCustomForm* parent = GetMDIParentZoForm()) parent->UpdateWindowMenu();
        }
        break;
    }
    case WM_NCACTIVATE:
        if (TWinControl* c = GetWinControl(); c && GetWindowLong(c->Handle(), GWL_HWNDPARENT) == 0) UpdateNonClientArea();
        else if (MDIChild()) {
            UpdateNonClientArea();
            // The second repaint is queued and so comes after whatever the activation still draws
            // on the frame.
            PostMessage(GetHandle(), WM_UPDATENONCLIENTAREA, 0, 0);
        }
        break;
    case WM_SYSCOMMAND:
        if ((m.WParam & 0xFFF0) == SC_CONTEXTHELP) UpdateNonClientArea();
        break;
    default: break;
    }
}

void TZoCustomForm::DoLoaded() {
    // Attaches the decorator to its form once the properties are loaded. The order counts: the
    // window is hooked and the sizes are known before the frame is asked for, and OnCreate comes
    // after the start state is posted or the layout updated.
    TZoHook::DoLoaded();
    if (Designing()) return;
    auto* owner = dynamic_cast<TWinControl*>(Owner());
    if (owner) SetWinControl(owner);
    TCustomForm* form = GetForm();
    if (form) {
        // The form's size is the decorator's until the platform asks again.
        width_ = fullWidth_ = form->Width();
        height_ = fullHeight_ = form->Height();
        if (ShadowShown()) {
            // The shadow is drawn inside the window, so the decorated part is smaller: a form 305
            // wide with a shadow of 5 gives width_ 300 and fullWidth_ 305.
            width_ -= shadow_->Size();
            height_ -= shadow_->Size();
        }
        // The frame is the window's: make it and ask for the frame again.
        form->HandleNeeded();
        form->FrameChanged();
    }
    // The copy of the screen is needed only for blending and the shadow, so otherwise the bitmap
    // keeps no memory for it.
    if (blending_->Enabled() || shadow_->Enabled()) screenCopy_->SetSize(std::max(1, fullWidth_), std::max(1, fullHeight_));
    if (form && form->FormStyle() == fsMDIForm) {
        if (TWinControl* client = MDIClient()) {
            // Kept so that the destructor can put it back and the closure below can pass messages
            // on.
            prevClientProc_ = client->WindowProc();
            // A procedure chained after ours may outlive us: ours then only passes on.
            client->SetWindowProc(
                [this, alive = AliveToken(), prev = prevClientProc_](TMessage& msg) {
                    if (!alive.expired()) ClientWndProc(msg);
                    else if (prev) prev(msg);
                },
                this);
        }
    }
    if (form) {
        savedShortCut_ = form->OnShortCut;
        form->OnShortCut = [this](TWMKey& msg, bool& handled) { DoFormShortCut(msg, handled); };
    }
    UpdateTrayIcon();
    // A child whose window came before its decorator is listed by the decorator's caption.
    if (TZoCustomForm* parent = MDIChild() ? GetMDIParentZoForm() : nullptr) parent->UpdateWindowMenu();
    if (startPending_ && form) {
        if (startState_ != kwsRollup) {
            // The real place is noted first, then the window is shown just below the screen, so
            // the user does not see it at normal size before the posted action runs. A rolled up
            // start skips this and stays in place.
            restoreBounds_ = form->BoundsRect();
            SetWindowPos(form->Handle(), nullptr, 0, Screen ? Screen->Height() : 600, restoreBounds_.Width(),
                         restoreBounds_.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
        }
        // Posted, so the action runs from the message loop after loading is complete; HookMessage
        // picks it up.
        PostMessage(form->Handle(), WM_STARTACTION, WPARAM(startState_), 0);
    }
    if (form && !startPending_) {
        // Update changes the size and changes it back; the form's handler is set aside so that it
        // does not see these steps, and returns even if Update throws.
        TNotifyEvent saved = form->OnResize;
        form->OnResize = nullptr;
        auto putBack = ScopeExit([&] { form->OnResize = saved; });
        Update();
    }
    if (OnCreate) OnCreate(this);
    // The setter only stored the value if there was no form window to apply it to; now the window
    // can be moved to the top.
    if (stayOnTop_ && form) SetStayOnTop(true);
}

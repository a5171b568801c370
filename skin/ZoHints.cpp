// Hint components and their hint window.
#include "skin/ZoHints.h"

#include <algorithm>
#include <vector>

#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoOptions.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

// Replaces the application's hint handler and window class while hint components are in force, and
// measures, places and paints each hint through the component that served it. SetActive runs
// Install, which saves the application's previous pair and routes OnShowHint to the last entry of
// the Installed list. DoShowHint stamps the component's address on the hint; the window keeps that
// address in hint_ and looks it up with FromData at each use. Painting runs from Paint through
// PaintBody and the form to PaintHint. HintFont serves both measuring and painting; while it is
// null the canvas keeps the font it has.
TFont* HintFont = nullptr;

void InitHintFont() {
    // The status-bar font of the system's frame table; the default one when it cannot be read.
    delete HintFont;
    NONCLIENTMETRICS m;
    HintFont = MakeNonClientFont(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0) ? &m.lfStatusFont : nullptr);
}

void FreeHintFont() {
    delete HintFont;
    HintFont = nullptr;
}

namespace {

// Every hint component alive, and the activations in force, oldest first.
std::vector<TZoCustomHint*>& Living() {
    static std::vector<TZoCustomHint*> living;
    return living;
}
std::vector<TZoCustomHint*>& Installed() {
    static std::vector<TZoCustomHint*> installed;
    return installed;
}

// What the application had before the first activation, kept from the first one on.
struct TSavedHints {
    TShowHintEvent ShowHint;
    THintWindowClass Class;
};
TSavedHints& Saved() {
    static TSavedHints& saved = *new TSavedHints;  // never destroyed: the exit's handlers may still use it
    return saved;
}

// The handler and window class the library installs; marked so that they can be told apart
// from someone else's.
struct TShowHintDispatch {
    // The newest activation answers. With an empty list the text and the show flag stay as the
    // application set them.
    void operator()(AnsiString& s, bool& can, THintInfo& info) const {
        if (!Installed().empty()) Installed().back()->DoShowHint(s, can, info);
    }
};
struct THintWindowFactory {
    THintWindow* operator()(TComponent* AOwner) const { return TZoHintWindow::Create(AOwner); }
};

// target() gives a pointer only when the stored callable has exactly that type, so this holds only
// while both the handler and the class are still the library's.
bool OursInstalled() {
    return Application && Application->OnShowHint.target<TShowHintDispatch>() &&
           Application->HintWindowClass.target<THintWindowFactory>();
}

void Install(TZoCustomHint* h) {
    auto& inst = Installed();
    // Saved on the first activation, or when someone has replaced our handler or class since. A
    // second component activated while ours are in place must not save, or the library's own pair
    // would later be restored as the application's.
    if (inst.empty() || !OursInstalled()) {
        Saved().ShowHint = Application->OnShowHint;
        Saved().Class = Application->HintWindowClass;
    }
    // Erasing before appending keeps each component in the list once and moves a repeated
    // activation to the newest place.
    std::erase(inst, h);
    inst.push_back(h);
    Application->HintWindowClass = THintWindowFactory{};
    // Switching hints off and on again makes a window of the new class.
    Application->SetShowHint(false);
    Application->OnShowHint = TShowHintDispatch{};
    Application->SetShowHint(true);
}

// Does nothing for a component that was never installed. While other activations remain, only the
// list changes and the next newest serves.
void Uninstall(TZoCustomHint* h) {
    auto& inst = Installed();
    if (std::find(inst.begin(), inst.end(), h) == inst.end()) return;
    std::erase(inst, h);
    if (!inst.empty() || !Application) return;
    // Handler and class are tested separately, so one that someone else has replaced is left alone
    // while the other is still restored.
    if (Application->OnShowHint.target<TShowHintDispatch>()) Application->OnShowHint = Saved().ShowHint;
    if (Application->HintWindowClass.target<THintWindowFactory>()) {
        Application->HintWindowClass = Saved().Class;
        Application->SetShowHint(false);
        Application->SetShowHint(true);
    }
    Saved().ShowHint = nullptr;
    Saved().Class = nullptr;
}

}  // namespace

// ---- Hint component ------------------------------------------------------------------------------
TZoCustomHint::TZoCustomHint(TComponent* AOwner)
    : TComponent(AOwner),
      animation_(std::make_unique<TZoAnimation>()),
      blending_(std::make_unique<TZoBlending>()),
      shadow_(std::make_unique<TZoShadow>()) {
    // Construction only registers the component for FromData; the application's handler is touched
    // in SetActive.
    Living().push_back(this);
}

TZoCustomHint::~TZoCustomHint() {
    // Leaves the living list first, so a hint window still holding this address finds no component
    // from here on.
    std::erase(Living(), this);
    if (!(ComponentState() & csDesigning)) Uninstall(this);
}

// The pointer is compared by address and not dereferenced, so the address of a freed component
// yields null instead of a crash.
TZoCustomHint* TZoCustomHint::FromData(void* Data) {
    auto& l = Living();
    auto it = std::find(l.begin(), l.end(), static_cast<TZoCustomHint*>(Data));
    return it == l.end() ? nullptr : *it;
}

// Switching off only clears the flag: the component keeps its place in the activation list until
// it is destroyed, and can serve again when newer ones go.
void TZoCustomHint::SetActive(bool Value) {
    active_ = Value;
    if ((ComponentState() & csDesigning) || !Value || !Application) return;
    Install(this);
    // One active hint per main form.
    if (TCustomForm* main = Application->MainForm())
        for (int i = 0; i < main->ComponentCount(); ++i)
            if (auto* other = dynamic_cast<TZoCustomHint*>(main->Components(i)); other && other != this && other->active_)
                other->SetActive(false);
    Install(this);
}

void TZoCustomHint::SetAnimation(TZoAnimation* Value) { animation_->Assign(Value); }
void TZoCustomHint::SetBlending(TZoBlending* Value) { blending_->Assign(Value); }
void TZoCustomHint::SetShadow(TZoShadow* Value) { shadow_->Assign(Value); }

void TZoCustomHint::DoShowHint(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo) {
    if (ComponentState() & csDesigning) return;
    // Set before the event runs, so an OnShowHint handler may still put other data in its place.
    HintInfo.HintData = this;
    if (OnShowHint) OnShowHint(HintStr, CanShow, HintInfo);
}

TRect TZoCustomHint::GetHintBounds(TCanvas* Canvas, const AnsiString& Hint) {
    TRect r{0, 0, 1000, 1000};
    if (dynamic_cast<TWinControl*>(Owner()))
        DrawText(Canvas, cp949::ToWide(Hint), r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // A text measuring 120 by 13 with a shadow of size 4 grows by 10 to 130 by 23; PaintClientArea
    // later takes the shadow band off again before painting.
    int grow = 6;
    if (shadow_->Enabled()) grow += shadow_->Size();
    r.Right += grow;
    r.Bottom += grow;
    return r;
}

// Draws background, then border, then text, so the text lies on top. The text is measured a second
// time to get its height after wrapping, and that block is centred in the rectangle.
void TZoCustomHint::PaintHint(TCanvas* Canvas, TRect& Rect, const AnsiString& Hint) {
    FillRect(Canvas, Rect, clInfoBk);
    if (UseThemes()) DrawRect(Canvas, Rect, clBtnShadow);
    else DrawEdge(Canvas, Rect, cl3DLight, cl3DDkShadow);
    if (!dynamic_cast<TWinControl*>(Owner())) return;
    const WideString text = cp949::ToWide(Hint);
    TRect measured = Rect;
    DrawText(Canvas, text, measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    RectCenter(measured, Rect);
    Canvas->Font()->SetColor(clInfoText);
    DrawText(Canvas, text, measured, DT_WORDBREAK | DT_CENTER);
}

// ---- Hint window ------------------------------------------------------------------------------------
TZoHintForm::TZoHintForm(TZoHintWindow* AOwner) : TZoCustomForm(AOwner), window_(AOwner) {
    Dragging()->Sizeable = false;
    Dragging()->Moveable = false;
    SetBorderStyle(kbsNone);
    SetPerformance(ksfpDoubleBuffer);
}

void TZoHintForm::HookMessage(TMessage& Message) {
    if (Message.Msg != WM_NCHITTEST) TZoCustomForm::HookMessage(Message);
}

void TZoHintForm::PaintClientArea() {
    TZoCustomHint* h = window_->HintComponent();
    if (!h || !Canvas()) return;
    if (HintFont) Canvas()->SetFont(HintFont);
    const int shadow = window_->Effects().ShadowSize();
    TRect r{0, 0, window_->Width() - shadow, window_->Height() - shadow};
    h->PaintHint(Canvas(), r, window_->Text());
}

// form_ is the last member declared, so hint_ and effects_ exist before the form is built and
// outlive it on destruction.
TZoHintWindow::TZoHintWindow(TComponent* AOwner)
    : THintWindow(AOwner), form_(std::make_unique<TZoHintForm>(this)) {
    SetInputTransparent(true);
}

TRect TZoHintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) {
    if (ComponentState() & csDesigning) return {};
    // Stored before the lookup, so later calls to HintComponent refer to the hint being measured.
    // MaxWidth counts only on the inherited path below; a component wraps by its own limit.
    hint_ = AData;
    TZoCustomHint* h = TZoCustomHint::FromData(AData);
    if (!h) return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
    // The font must be set before measuring, since the extent depends on it and PaintClientArea
    // paints with the same one.
    if (HintFont) Canvas()->SetFont(HintFont);
    return h->GetHintBounds(Canvas(), AHint);
}

void TZoHintWindow::ActivateHint(const TRect& Rect, const AnsiString& AHint) {
    if (ComponentState() & csDesigning) return;
    // Keeps Dispatch from resizing the window when SetText announces the new text; the size comes
    // from Rect here. The scope guard clears the flag on an exception too.
    activating_ = true;
    auto done = ScopeExit([&] { activating_ = false; });
    SetText(AHint);
    TRect r = Rect;
    const int w = r.Width(), h = r.Height();
    const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
    // The size is kept and only the place moves: on a desktop 1920 wide, a hint 200 wide at 1900
    // goes to 1720. The left edge is checked last, so a hint wider than the desktop starts at 0.
    if (r.Top + h > desktopH) r.Top = desktopH - h;
    if (r.Left + w > desktopW) r.Left = desktopW - w;
    if (r.Left < 0) r.Left = 0;
    SetBounds(r.Left, r.Top, w, h);
    // The hint component's blending, shadow and animation come with each showing.
    TZoCustomHint* hc = HintComponent();
    if (hc) {
        effects_.Setup(hc->Blending(), hc->Shadow(), hc->Animation());
        form_->SetBlending(hc->Blending());
        form_->SetShadow(hc->Shadow());
        form_->SetAnimation(hc->Animation());
        form_->Loaded();
    } else {
        // Data without a living component gets null settings, rather than those left from an
        // earlier showing.
        effects_.Setup(nullptr, nullptr, nullptr);
    }
    // Follows SetBounds because the capture and the animation both work on the final bounds, and
    // comes before the window is shown.
    effects_.Capture(BoundsRect());
    if (hc && effects_.Animated())
        effects_.Animate(BoundsRect(), [this](TCanvas* c) { PaintBody(c); });
    ShowNoActivate();
}

void TZoHintWindow::ActivateHintData(const TRect& Rect, const AnsiString& AHint, void* AData) {
    if (ComponentState() & csDesigning) return;
    // Must be stored before ActivateHint, which finds the component and its effects through hint_.
    hint_ = AData;
    ActivateHint(Rect, AHint);
}

void TZoHintWindow::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_NCHITTEST) {
        Message.Result = HTTRANSPARENT;
        return;
    }
    THintWindow::Dispatch(Message);
    // Text changed outside ActivateHint has no rectangle given, so the window is sized to the text
    // as one line: 100 by 13 becomes 130 by 33.
    if (Message.Msg == CM_TEXTCHANGED && !activating_) {
        if (HintFont) Canvas()->SetFont(HintFont);
        SetBounds(Left(), Top(), Canvas()->TextWidth(Text()) + 30, Canvas()->TextHeight(Text()) + 20);
    }
}

bool TZoHintWindow::IsHintMsg(TMsg& Msg) {
    const UINT m = Msg.message;
    // 0xB016 and 0xB017: the application key-down and system-command notifications of the
    // class library the hints were made for (our platform posts neither).
    return (m >= WM_KEYDOWN && m <= 0x0108) || m == CM_ACTIVATE || m == CM_DEACTIVATE || m == 0xB016 ||
           m == 0xB017 || m == WM_COMMAND || (m >= WM_LBUTTONDOWN && m <= WM_MOUSEWHEEL) ||
           m == WM_NCMOUSEMOVE;
}

void TZoHintWindow::Paint() {
    TZoCustomHint* h = HintComponent();
    if (!h) return THintWindow::Paint();
    // The animation in ActivateHint uses the same PaintBody callback, so animated and ordinary
    // painting show the same content.
    effects_.Draw(Canvas(), Width(), Height(), [this](TCanvas* c) { PaintBody(c); });
}

void TZoHintWindow::PaintBody(TCanvas* c) { form_->PaintClient(c); }

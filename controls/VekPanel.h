/*
 * Declares a panel whose look lives in small settings objects it owns. Many of their setters raise
 * a signal, and handlers installed by the panel's constructor turn it into a repaint, new caption
 * shading or a new size. A styler or a group keeps a TVekPanelSettings, and a panel copies its
 * values through AssignStyle and then works with its own copy. Components a panel merely refers
 * to, such as the image list and the styler, are plain pointers cleared through Notification. A
 * child panel reports to a parent group through Synchronize.
 */
#pragma once
// The panel of the program's forms: a container with a caption band (top or left) and its
// buttons, a mini-HTML text with anchors, a status bar, a solid or gradient background with
// an optional picture, a border with a soft shadow; it collapses to its caption, moves by
// its caption and sizes by its grip through the platform's move/size loop, and remembers
// its position. The styler gives many panels one look; the group lays panels out.
//
// Methods are spread by family: VekPanel_settings.cpp (the settings objects),
// VekPanel_shade.cpp (caption shading), VekPanel_paint.cpp, VekPanel_text.cpp
// (DrawPanelHTML), VekPanel_mouse.cpp (anchors, hover, caption buttons),
// VekPanel_collapse.cpp (collapse, move, size, position, auto size), VekPanel_styler.cpp,
// VekPanel_group.cpp.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

class TCustomImageList;
// Incomplete here, so a unique_ptr to it can be declared but not destroyed; the panel's
// constructor and destructor are therefore defined in the source file, where the full type is
// known.
class THTMLPictureCache;
class TPictureContainer;
class TCustomVekPanel;
class TVekPanelStyler;
class TVekPanelGroup;

enum TBackgroundPosition {
    bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpTiled, bpStretched, bpCenter
};
using TBackGroundPosition = TBackgroundPosition;
enum TGradientDirection { gdVertical, gdHorizontal };
enum TTextVAlignment { tvaTop, tvaCenter, tvaBottom };
enum TCaptionButtonPosition { cbpRight, cbpLeft };
// With cpLeft the band runs down the left side and the caption's Height is its width.
enum TCaptionPosition { cpTop, cpLeft };
// On a resize only stNormal skips the shading bitmap; the other values have it rebuilt when the
// width changes or the caption is at the left.
enum TShadeType {
    stNormal, stNoise, stDiagShade, stHShade, stVShade, stHBump, stVBump, stSoftBump,
    stHardBump, stLMetal, stRMetal, stIRadial, stORadial, stHShadeInv, stVShadeInv,
    stXPCaption, stBitmap, stBitmapRStretch, stBitmapLStretch
};
enum TCaptionShape { csRectangle, csRounded, csSemiRounded };
// Scoped: the grid's column-size store has values of the same names.
enum class TPanelPositionLocation { clRegistry, clInifile };

using TAnchorEvent = std::function<void(TObject* Sender, const AnsiString& Anchor)>;
using TAnchorHintEvent = std::function<void(TObject* Sender, AnsiString& Anchor)>;
using TPaintEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& R)>;

// ---- Settings objects -----------------------------------------------------------------
// The caption band's settings. Change repaints the owner; shade change rebuilds its shading
// (then changes); state change re-arranges a group; position change re-sizes.
class TPanelCaption : public TPersistent {
public:
    TPanelCaption();
    ~TPanelCaption() override;
    AnsiString ClassName() const override { return "TPanelCaption"; }
    // Raises EInvalidCast for anything but a caption; Text, GradientDirection and
    // MinMaxCaption are not copied.
    void Assign(TPersistent* Source) override;

    // The glyph and background getters, like Font, lend the caption's own object; the caller must
    // not delete it.
    TBitmap* Background() const { return background_.get(); }
    void SetBackground(TBitmap* v);
    TCaptionButtonPosition ButtonPosition() const { return v_.buttonPosition; }
    // Gives no signal, so a new side shows only with the next repaint.
    void SetButtonPosition(TCaptionButtonPosition v) { v_.buttonPosition = v; }
    TColor Color() const { return v_.color; }
    void SetColor(TColor v);
    TColor ColorTo() const { return v_.colorTo; }
    void SetColorTo(TColor v);
    TColor CloseColor() const { return v_.closeColor; }
    void SetCloseColor(TColor v);
    bool CloseButton() const { return v_.closeButton; }
    void SetCloseButton(bool v);
    TColor CloseButtonColor() const { return v_.closeButtonColor; }
    void SetCloseButtonColor(TColor v);
    TColor CloseButtonHoverColor() const { return v_.closeButtonHoverColor; }
    // Stored without a signal, as is the hover colour of the min/max button; it takes effect with
    // the next paint that uses it.
    void SetCloseButtonHoverColor(TColor v) { v_.closeButtonHoverColor = v; }
    TBitmap* CloseMinGlyph() const { return closeMinGlyph_.get(); }
    void SetCloseMinGlyph(TBitmap* v);
    TBitmap* CloseMaxGlyph() const { return closeMaxGlyph_.get(); }
    void SetCloseMaxGlyph(TBitmap* v);
    bool Flat() const { return v_.flat; }
    void SetFlat(bool v);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v);
    TGradientDirection GradientDirection() const { return v_.gradientDirection; }
    void SetGradientDirection(TGradientDirection v);
    // The band's thickness: aligned children start below it, or to the right of it for a left
    // caption.
    int Height() const { return v_.height; }
    void SetHeight(int v);
    int Indent() const { return v_.indent; }
    void SetIndent(int v);
    TBitmap* MaxGlyph() const { return maxGlyph_.get(); }
    void SetMaxGlyph(TBitmap* v);
    TBitmap* MinGlyph() const { return minGlyph_.get(); }
    void SetMinGlyph(TBitmap* v);
    bool MinMaxButton() const { return v_.minMaxButton; }
    void SetMinMaxButton(bool v);
    TColor MinMaxButtonColor() const { return v_.minMaxButtonColor; }
    void SetMinMaxButtonColor(TColor v);
    TColor MinMaxButtonHoverColor() const { return v_.minMaxButtonHoverColor; }
    void SetMinMaxButtonHoverColor(TColor v) { v_.minMaxButtonHoverColor = v; }
    // A click on the caption toggles the collapse too.
    bool MinMaxCaption() const { return v_.minMaxCaption; }
    void SetMinMaxCaption(bool v) { v_.minMaxCaption = v; }
    TCaptionPosition Position() const { return v_.position; }
    void SetPosition(TCaptionPosition v);
    // Kept at 200 or above; the shading uses its low byte.
    int ShadeLight() const { return v_.shadeLight; }
    // The low byte carries 200 to 255 unchanged, but 256 becomes 0 there.
    void SetShadeLight(int v);
    Byte ShadeGrain() const { return v_.shadeGrain; }
    void SetShadeGrain(Byte v);
    TShadeType ShadeType() const { return v_.shadeType; }
    void SetShadeType(TShadeType v);
    TCaptionShape Shape() const { return v_.shape; }
    void SetShape(TCaptionShape v);
    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& v);  // signals even when unchanged
    int TopIndent() const { return v_.topIndent; }
    void SetTopIndent(int v);
    bool Visible() const { return v_.visible; }
    void SetVisible(bool v);

    // Each event holds one handler. A panel fills all four in its constructor, so assigning
    // another handler later replaces the panel's own reaction instead of adding to it.
    TNotifyEvent OnChange;
    TNotifyEvent OnShadeChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnPositionChange;

private:
    void Changed();
    void ShadeChanged();
    // The plain values sit together so that they can be copied as one; the owned bitmaps and font
    // stay outside because unique_ptr members would make the struct uncopyable.
    struct Values {
        TCaptionButtonPosition buttonPosition = cbpRight;
        TColor color = clHighlight;
        TColor colorTo = clNone;
        TColor closeColor = clBtnFace;
        bool closeButton = false;
        TColor closeButtonColor = TColor(0xFFFFFF);
        TColor closeButtonHoverColor = clNone;
        bool flat = false;
        TGradientDirection gradientDirection = gdVertical;
        int height = 20;
        int indent = 0;
        bool minMaxButton = false;
        TColor minMaxButtonColor = TColor(0xFFFFFF);
        TColor minMaxButtonHoverColor = clNone;
        bool minMaxCaption = false;
        TCaptionPosition position = cpTop;
        int shadeLight = 200;
        Byte shadeGrain = 32;
        TShadeType shadeType = stNormal;
        TCaptionShape shape = csRectangle;
        int topIndent = 0;
        // Hidden at first, so the panel keeps no room for the band until this is set.
        bool visible = false;
    } v_;
    AnsiString text_;
    std::unique_ptr<TBitmap> background_, closeMinGlyph_, closeMaxGlyph_, maxGlyph_, minGlyph_;
    std::unique_ptr<TFont> font_;
};

// The status bar's text, font, colours and size. Unlike the caption it has a single signal, which
// the panel answers with a repaint only: its size is not recomputed and aligned children are not
// moved when the bar changes.
class TPanelStatusBar : public TPersistent {
public:
    TPanelStatusBar();
    ~TPanelStatusBar() override;
    AnsiString ClassName() const override { return "TPanelStatusBar"; }
    // Copies from another status bar without signalling (BevelInner stays); ignores others.
    void Assign(TPersistent* Source) override;

    bool BevelInner() const { return v_.bevelInner; }
    void SetBevelInner(bool v);
    TColor BorderColor() const { return v_.borderColor; }
    void SetBorderColor(TColor v);
    TBorderStyle BorderStyle() const { return v_.borderStyle; }
    void SetBorderStyle(TBorderStyle v);
    int ImageIndex() const { return v_.imageIndex; }
    void SetImageIndex(int v);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v);
    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& v);
    TColor Color() const { return v_.color; }
    void SetColor(TColor v);
    TColor ColorTo() const { return v_.colorTo; }
    void SetColorTo(TColor v);
    TGradientDirection GradientDirection() const { return v_.gradientDirection; }
    void SetGradientDirection(TGradientDirection v);
    int Height() const { return v_.height; }
    void SetHeight(int v);
    bool Visible() const { return v_.visible; }
    void SetVisible(bool v);

    TNotifyEvent OnChange;

private:
    void Changed();
    struct Values {
        bool bevelInner = false;
        TColor borderColor = TColor(0);
        TBorderStyle borderStyle = bsNone;
        int imageIndex = -1;
        TColor color = clBtnFace;
        TColor colorTo = clNone;
        TGradientDirection gradientDirection = gdHorizontal;
        int height = 18;
        bool visible = false;
    } v_;
    AnsiString text_;
    std::unique_ptr<TFont> font_;
};

// Where a panel keeps its place: an INI file or a registry key named by Key, in Section.
class TPanelPosition : public TPersistent {
public:
    AnsiString ClassName() const override { return "TPanelPosition"; }
    void Assign(TPersistent* Source) override;  // EInvalidCast for another class
    // Read at two moments: DoLoaded loads the place when it is set, and the destructor saves it.
    // Setting it after loading therefore saves the place at the end without having loaded one.
    bool Save() const { return save_; }
    void SetSave(bool v) { save_ = v; }
    const AnsiString& Key() const { return key_; }
    // The setters here only store. Key, Section and Location take effect the next time a place is
    // loaded or saved.
    void SetKey(const AnsiString& v) { key_ = v; }
    const AnsiString& Section() const { return section_; }
    void SetSection(const AnsiString& v) { section_ = v; }
    TPanelPositionLocation Location() const { return location_; }
    void SetLocation(TPanelPositionLocation v) { location_ = v; }

private:
    bool save_ = false;
    AnsiString key_, section_;
    TPanelPositionLocation location_ = TPanelPositionLocation::clRegistry;
};

// The panel's automatic sizing switches. The owner pointer is a plain back reference; it stays
// valid because the panel owns this object and destroys it with itself.
class TAutoSize : public TPersistent {
public:
    explicit TAutoSize(TCustomVekPanel* Owner) : owner_(Owner) {}
    AnsiString ClassName() const override { return "TAutoSize"; }
    void Assign(TPersistent* Source) override;  // EInvalidCast for another class
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);  // switching on sizes the owner at once
    bool Height() const { return height_; }
    // Only stored, like Width; unlike SetEnabled it does not size the owner, so the choice shows
    // at the next DoAutoSize.
    void SetHeight(bool v) { height_ = v; }
    bool Width() const { return width_; }
    void SetWidth(bool v) { width_ = v; }

private:
    TCustomVekPanel* owner_;
    // Off until enabled; then both directions count unless one is switched off.
    bool enabled_ = false, height_ = true, width_ = true;
};

// A whole look of a panel: the styler's Settings and the group's DefaultPanel.
class TVekPanelSettings : public TPersistent {
public:
    TVekPanelSettings();
    ~TVekPanelSettings() override;
    AnsiString ClassName() const override { return "TVekPanelSettings"; }
    // Copies every value (the design copies none; a whole copy is what a caller means).
    void Assign(TPersistent* Source) override;

    // A counter, so that updates can nest: two calls here need two of EndUpdate before the count
    // is back at 0.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    TPanelCaption* Caption() const { return caption_.get(); }
    // Copies into the object already held, so pointers taken from Caption() stay valid.
    void SetCaption(TPanelCaption* v) { caption_->Assign(v); }
    TPanelStatusBar* StatusBar() const { return statusBar_.get(); }
    void SetStatusBar(TPanelStatusBar* v);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v);
    TPanelPosition* Position() const { return position_; }
    // Keeps the pointer itself and copies nothing; the object stays the caller's and has to live
    // as long as it is set here.
    void SetPosition(TPanelPosition* v) { position_ = v; }

    // The plain values, read and written whole; Set signals a change.
    struct Values {
        // These defaults are not the panel's own. A fresh panel has AutoHideChildren on, a
        // CollapsDelay of 20 and a ShadowOffset of 2, while these say false, 0 and 0, so applying
        // untouched settings changes such a panel.
        bool AnchorHint = false, AutoHideChildren = false;
        TPanelBevel BevelInner = bvNone, BevelOuter = bvNone;
        int BevelWidth = 1;
        TColor BorderColor = TColor(0);
        bool BorderShadow = false;
        TBorderStyle BorderStyle = bsSingle;
        int BorderWidth = 0;
        bool CanMove = false, CanSize = false, Collaps = false;
        TColor CollapsColor = clBtnFace;
        int CollapsDelay = 0, CollapsSteps = 0;
        TColor Color = clBtnFace, ColorTo = clNone;
        TCursor Cursor = crDefault;
        bool FixedTop = false, FixedLeft = false, FixedHeight = false, FixedWidth = false;
        int Height = 120;
        AnsiString Hint;
        bool Hover = false;
        TColor HoverColor = TColor(0), HoverFontColor = TColor(0);
        int Indent = 0;
        TColor ShadowColor = TColor(0);
        int ShadowOffset = 0;
        bool ShowHint = false, ShowMoveCursor = false;
        // Neither AssignStyle nor AssignSettings passes this on to a panel.
        AnsiString Text;
        TTextVAlignment TextVAlign = tvaTop;
        int TopIndent = 0;
        // The bytes of a TColor run blue, green, red, so 0xFF0000 is pure blue.
        TColor URLColor = TColor(0xFF0000);
        int Width = 0;
    };
    // A reference to the live values, not a snapshot. To change several, copy it, alter the copy
    // and give that to Set, or use Edit.
    const Values& Get() const { return v_; }
    void Set(const Values& v);
    // Changes a few values in place and signals once.
    void Edit(const std::function<void(Values&)>& f);

    TNotifyEvent OnChange;

private:
    void Changed();
    Values v_;
    std::unique_ptr<TPanelCaption> caption_;
    std::unique_ptr<TPanelStatusBar> statusBar_;
    std::unique_ptr<TFont> font_;
    // Not owned, unlike the caption, status bar and font above; nullptr at first, so a reader has
    // to test it.
    TPanelPosition* position_ = nullptr;
    int updateCount_ = 0;
};

// ---- The panel text renderer ---------------------------------------------------------------
// The mini-HTML engine in the panel's dialect: prefix '&' drawn, "&amp;" as "&&", LineSpacing
// added to every line, anchors taking the first quoted value as written, BODY and P
// gradients (BGCOLORTO), no inline controls.
bool DrawPanelHTML(TCanvas* Canvas, const AnsiString& Text, const TRect& Rect,
                   TCustomImageList* Images, int PointX, int PointY, int FocusIndex,
                   int HoverIndex, int ShadowOffset, bool HitTestOnly, bool MeasureOnly,
                   bool Printing, bool DrawSelected, bool BlinkVisible, bool HoverUnderlineOnly,
                   bool WrapWords, double PrintScale, TColor URLColor, TColor HoverColor,
                   TColor HoverFontColor, TColor ShadowColor, AnsiString& AnchorAtPoint,
                   AnsiString& PlainText, AnsiString& FocusedReference, int& MeasuredWidth,
                   int& MeasuredHeight, int& AnchorCount, int& AnchorIndexAtPoint,
                   TRect& AnchorRect, THTMLPictureCache* PictureCache,
                   TPictureContainer* PictureContainer, int LineSpacing);
// The panel's plain text: line-break tags as CR LF, hidden (<z>...</z>) text left out, all
// other tags removed; entities stay.
AnsiString PanelPlainText(const AnsiString& Text);
// Each channel p/100 of a and the rest of b (p = 100: a).
TColor MixPanelColors(TColor a, TColor b, int p);
// The panel's background and band gradient (no frame).
void DrawPanelGradient(TCanvas* Canvas, TColor From, TColor To, bool Horizontal,
                       const TRect& R, int Steps);

// ---- The panel ----------------------------------------------------------------------------
class TCustomVekPanel : public TCustomPanel {
public:
    explicit TCustomVekPanel(TComponent* AOwner);
    ~TCustomVekPanel() override;
    AnsiString ClassName() const override { return "TCustomVekPanel"; }
    // Raises EInvalidCast for anything but a panel.
    void Assign(TPersistent* Source) override;

    AnsiString Version() const { return GetVersionComp(); }
    // Accepts and drops the value; the version comes from GetVersionNr alone.
    void SetVersion(const AnsiString&) {}
    // One part per byte, highest first, which is how GetVersionComp takes it apart; a part cannot
    // go above 255.
    static Cardinal GetVersionNr() { return 0x01060001; }
    static AnsiString GetVersionComp();

    // The caption band's settings object (the window text is not used by this panel).
    TPanelCaption* Caption() const { return caption_.get(); }
    // Goes through TPanelCaption::Assign, so the panel keeps its own object and a null or foreign
    // argument raises.
    void SetCaption(TPanelCaption* v) { caption_->Assign(v); }
    TPanelStatusBar* StatusBar() const { return statusBar_.get(); }
    void SetStatusBar(TPanelStatusBar* v) { statusBar_->Assign(v); }
    TPanelPosition* Position() const { return position_.get(); }
    TAutoSize* AutoSize() const { return autoSize_.get(); }
    void SetAutoSize(TAutoSize* v) { autoSize_->Assign(v); }
    TPicture* Background() const { return background_.get(); }
    void SetBackground(TPicture* p);
    TBackgroundPosition BackgroundPosition() const { return backgroundPosition_; }
    void SetBackgroundPosition(TBackgroundPosition p);

    // The panel's mini-HTML text (also Text()/SetText() of the control).
    void SetText(const AnsiString& s) override;
    // The text with its markup removed.
    AnsiString GetRawText() const { return PanelPlainText(htmlText_); }

    bool AnchorHint() const { return anchorHint_; }
    void SetAnchorHint(bool v) { anchorHint_ = v; }
    bool AutoHideChildren() const { return autoHideChildren_; }
    // Only stores the flag; no child is shown or hidden at this point.
    void SetAutoHideChildren(bool v) { autoHideChildren_ = v; }
    TColor BorderColor() const { return borderColor_; }
    // Invalidate marks the area and the painting follows later, so a row of such setters, as in
    // AssignStyle, can end in one paint rather than one each.
    void SetBorderColor(TColor v) { borderColor_ = v; Invalidate(); }
    bool BorderShadow() const { return borderShadow_; }
    void SetBorderShadow(bool v) { borderShadow_ = v; Invalidate(); }
    bool Buffered() const { return buffered_; }
    void SetBuffered(bool v) { buffered_ = v; }
    bool CanMove() const { return canMove_; }
    // No repaint here, unlike CanSize, which has a size grip to show or remove.
    void SetCanMove(bool v) { canMove_ = v; }
    bool CanSize() const { return canSize_; }
    void SetCanSize(bool v) { canSize_ = v; Invalidate(); }
    bool Collaps() const { return collaps_; }
    void SetCollaps(bool v);
    TColor CollapsColor() const { return collapsColor_; }
    void SetCollapsColor(TColor v) { collapsColor_ = v; }
    int CollapsDelay() const { return collapsDelay_; }
    void SetCollapsDelay(int v) { collapsDelay_ = v; }
    int CollapsSteps() const { return collapsSteps_; }
    void SetCollapsSteps(int v) { collapsSteps_ = v; }
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor v) { colorTo_ = v; Invalidate(); }
    bool Ellipsis() const { return ellipsis_; }
    void SetEllipsis(bool v) { ellipsis_ = v; Invalidate(); }
    bool FixedTop() const { return fixedTop_; }
    void SetFixedTop(bool v) { fixedTop_ = v; }
    bool FixedLeft() const { return fixedLeft_; }
    void SetFixedLeft(bool v) { fixedLeft_ = v; }
    bool FixedHeight() const { return fixedHeight_; }
    void SetFixedHeight(bool v) { fixedHeight_ = v; }
    bool FixedWidth() const { return fixedWidth_; }
    void SetFixedWidth(bool v) { fixedWidth_ = v; }
    bool FreeOnClose() const { return freeOnClose_; }
    void SetFreeOnClose(bool v) { freeOnClose_ = v; }
    TGradientDirection GradientDirection() const { return gradientDirection_; }
    void SetGradientDirection(TGradientDirection v) { gradientDirection_ = v; Invalidate(); }
    bool Hover() const { return hover_; }
    void SetHover(bool v) { hover_ = v; }
    TColor HoverColor() const { return hoverColor_; }
    void SetHoverColor(TColor v) { hoverColor_ = v; }
    TColor HoverFontColor() const { return hoverFontColor_; }
    void SetHoverFontColor(TColor v) { hoverFontColor_ = v; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);
    int Indent() const { return indent_; }
    void SetIndent(int v) { indent_ = v; Invalidate(); }
    int TopIndent() const { return topIndent_; }
    void SetTopIndent(int v) { topIndent_ = v; Invalidate(); }
    int LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(int v) { lineSpacing_ = v; Invalidate(); }
    TPictureContainer* PictureContainer() const { return pictureContainer_; }
    void SetPictureContainer(TPictureContainer* v);
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor v) { shadowColor_ = v; Invalidate(); }
    int ShadowOffset() const { return shadowOffset_; }
    void SetShadowOffset(int v) { shadowOffset_ = v; Invalidate(); }
    bool ShowMoveCursor() const { return showMoveCursor_; }
    void SetShowMoveCursor(bool v) { showMoveCursor_ = v; }
    TVekPanelStyler* Styler() const { return styler_; }
    void SetStyler(TVekPanelStyler* v);
    TTextVAlignment TextVAlign() const { return textVAlign_; }
    void SetTextVAlign(TTextVAlignment v) { textVAlign_ = v; Invalidate(); }
    TColor URLColor() const { return urlColor_; }
    void SetURLColor(TColor v) { urlColor_ = v; Invalidate(); }

    // The expanded size along the caption's axis.
    int FullHeight() const { return fullHeight_; }
    // Only records the number; the panel is not resized.
    void SetFullHeight(int v) { fullHeight_ = v; }
    // The size setters that also record FullHeight while expanded.
    void SetHeight(int v);
    void SetWidth(int v);
    // Repaints the panel and its children when the size differs from the last one. It does not
    // itself record FullHeight, as SetHeight and SetWidth do.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    void ShowHideChildren(bool Show);
    // May raise when the store cannot be written; the destructor catches that, other callers have
    // to deal with it.
    void SavePosition();
    void LoadPosition();
    // Called after a change of text, of caption position and of size. A size it sets comes back
    // through Resize, which calls it again, so it has to end that loop itself.
    void DoAutoSize();
    // Tells a group parent that this panel changed.
    void Synchronize();
    // Copies the values at the time of the call; a later change in the settings object reaches the
    // panel only through another call.
    void AssignStyle(TVekPanelSettings* Settings);
    void AssignSettings(TVekPanelSettings* Settings);
    // The anchor under a client point (empty when none) and its rectangle.
    AnsiString IsAnchor(int X, int Y, TRect& AnchorRect);
    // Rebuilds the caption shading bitmap.
    virtual void ShadeHeader();
    // Lent, not given: the panel owns the bitmap and ShadeHeader rebuilds it.
    TBitmap* ShadingBitmap() const { return shade_.get(); }

    // The position in the group's list.
    int Index() const { return index_; }
    // Stores the number only; the group's list is not reordered.
    void SetIndex(int v) { index_ = v; }

    TNotifyEvent OnCaptionClick, OnCaptionDBlClick, OnClose, OnEndMoveSize, OnMinimize,
        OnMaximize, OnEndCollapsExpand;
    TAnchorEvent OnAnchorClick, OnAnchorEnter, OnAnchorExit;
    TAnchorHintEvent OnAnchorHint;
    TPaintEvent OnPaint;

    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    // Returns the text with its markup, as SetText took it; GetRawText strips it.
    AnsiString GetText() const override { return htmlText_; }
    // Takes the caption band out of the rectangle before the inherited alignment places the
    // children; the other way round they would lie under the band.
    void AlignControls(TControl* AControl, TRect& Rect) override;
    // Clears the pointers to components the panel does not own when those are removed; a new
    // member of that kind has to be added here too.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Resize() override;
    // Nothing to do for a plain panel. The caption's state signal arrives here, and the group
    // overrides it to react.
    virtual void StateChange() {}
    void DrawCaptionBkg(TCanvas* Canvas, const TRect& R);
    // While a form loads (csLoading), setting Collaps only records it.
    bool Loading() const { return ComponentState() & csLoading; }
    void DoLoaded() override;

private:
    // One call of the renderer (the panel's call table): the switches and colours.
    struct TextCall {
        // The defaults describe a plain drawing call: no hit test, no measuring, wrapped lines. A
        // caller sets only what differs, in place of the long argument list of DrawPanelHTML.
        int hoverIndex = 0;
        int shadowOffset = 2;
        bool hitTest = false, measure = false, hoverUnderline = false, wrap = true;
        TColor url = clNone, hover = clNone, hoverFont = clNone, shadow = clNone;
        int px = 0, py = 0;
    };
    // The call with the panel's own colours, hover index and shadow.
    TextCall OwnCall(int hoverIndex) const;
    // The pointers are outputs and default to null, so a caller names just the results it wants.
    bool RenderText(TCanvas* c, const AnsiString& text, const TRect& r, const TextCall& call,
                    AnsiString* anchor = nullptr, TRect* anchorRect = nullptr,
                    int* anchorIndex = nullptr, int* mw = nullptr, int* mh = nullptr);
    void PaintPanel(TCanvas* c);
    // C is a copy, so narrowing it leaves the caller's rectangle as it was.
    void PaintCaption(TCanvas* c, TRect C);
    void PaintStatusBar(TCanvas* c);
    void PaintSizeGrip(TCanvas* c);
    int ButtonSize() const;
    TRect FirstButtonBox(const TRect& client) const;
    TRect ShiftedClient(TRect client, int b) const;
    void AnchorEntry(const AnsiString& anchor, const TRect& r);
    void RepaintRect(const TRect& r);
    void CaptionShadeChanged();
    void CaptionPositionChanged();
    void WMNCHitTest(TMessage& m);
    void Animate(bool expand);

    // Gives the group access to the private members, so a change to them has to be checked against
    // the group's code too.
    friend class TVekPanelGroup;
    AnsiString htmlText_;
    std::unique_ptr<TPanelCaption> caption_;
    std::unique_ptr<TPanelStatusBar> statusBar_;
    std::unique_ptr<TPanelPosition> position_;
    std::unique_ptr<TAutoSize> autoSize_;
    std::unique_ptr<TPicture> background_;
    std::unique_ptr<THTMLPictureCache> pictureCache_;
    // Starts as an empty bitmap; its width is compared with the panel's in Resize to see whether
    // it is out of date.
    std::unique_ptr<TBitmap> shade_;
    TBackgroundPosition backgroundPosition_ = bpTopLeft;
    bool anchorHint_ = false, autoHideChildren_ = true, borderShadow_ = false, buffered_ = true;
    TColor borderColor_ = TColor(0);
    bool canMove_ = false, canSize_ = false, collaps_ = false;
    TColor collapsColor_ = TColor(0x808080);
    int collapsDelay_ = 20, collapsSteps_ = 0;
    TColor colorTo_ = clNone;
    bool ellipsis_ = false;
    bool fixedTop_ = false, fixedLeft_ = false, fixedHeight_ = false, fixedWidth_ = false;
    bool freeOnClose_ = false;
    TGradientDirection gradientDirection_ = gdVertical;
    bool hover_ = false;
    TColor hoverColor_ = clNone, hoverFontColor_ = clNone;
    // Not owned; nullptr when unset. Change it through SetImages, which also registers for the
    // removal notice.
    TCustomImageList* images_ = nullptr;
    int indent_ = 0, topIndent_ = 0, lineSpacing_ = 0;
    TPictureContainer* pictureContainer_ = nullptr;
    TColor shadowColor_ = TColor(0x808080);
    int shadowOffset_ = 2;
    bool showMoveCursor_ = false;
    TVekPanelStyler* styler_ = nullptr;
    TTextVAlignment textVAlign_ = tvaTop;
    TColor urlColor_ = TColor(0xFF0000);

    int fullHeight_ = 0;
    // Has no initial value here; the constructor takes it from Color, and DoLoaded again once the
    // form's own colour is in.
    TColor preCollapsColor_;
    bool animating_ = false;
    bool autoSizing_ = false;
    // Shared so that code still running when the panel is destroyed can keep a copy: the flag then
    // outlives the panel's members.
    std::shared_ptr<bool> alive_;  // false once the panel is gone (animations look)
    TCursor normalCursor_ = crDefault;
    // Filled by DoLoaded, together with the two sizes below, from the loaded position and size.
    TPoint recordedOrigin_;
    int recordedWidth_ = 0, recordedHeight_ = 0;
    // No real size is -1, so the first SetBounds counts as a change and repaints.
    int lastWidth_ = -1, lastHeight_ = -1;
    bool moving_ = false;
    AnsiString lastAnchor_;
    int textHoverIndex_ = 0, captionHoverIndex_ = 0;
    TRect textHoverRect_, captionHoverRect_;
    bool closeHover_ = false, minMaxHover_ = false;
    int index_ = 0;
};

// Adds nothing but the class name; the behaviour is all in the base class. The group is built on
// this one.
class TVekPanel : public TCustomVekPanel {
public:
    explicit TVekPanel(TComponent* AOwner) : TCustomVekPanel(AOwner) {}
    AnsiString ClassName() const override { return "TVekPanel"; }
};

// ---- Styler -----------------------------------------------------------------------------
enum TVekPanelStyle {
    psXP, psFlat, diVUR, psClassic, psOffice2003Blue, psOffice2003Olive, psOffice2003Silver
};

// A hidden window that hears of theme changes.
class TThemeNotifierWindow : public TWinControl {
public:
    // A styler is a component without a window and cannot receive window messages itself; this
    // window does so for it and passes the news on through OnThemeChange.
    explicit TThemeNotifierWindow(TComponent* AOwner) : TWinControl(AOwner) { SetVisible(false); }
    AnsiString ClassName() const override { return "TThemeNotifierWindow"; }
    void WndProc(TMessage& Message) override;
    TNotifyEvent OnThemeChange;
};

// Holds one look for several panels. A panel takes the settings over when its styler is set or,
// during loading, when loading ends; a styler destroyed earlier than its panels is dropped by
// their Notification.
class TVekPanelStyler : public TComponent {
public:
    explicit TVekPanelStyler(TComponent* AOwner);
    ~TVekPanelStyler() override;
    AnsiString ClassName() const override { return "TVekPanelStyler"; }

    bool AutoThemeAdapt() const { return autoThemeAdapt_; }
    // Only a switch: setting it does not adapt the style at once.
    void SetAutoThemeAdapt(bool v) { autoThemeAdapt_ = v; }
    TVekPanelSettings* Settings() const { return settings_.get(); }
    void SetSettings(TVekPanelSettings* v) { settings_->Assign(v); }
    const AnsiString& Comments() const { return comments_; }
    void SetComments(const AnsiString& v) { comments_ = v; }
    TVekPanelStyle Style() const { return style_; }
    void SetStyle(TVekPanelStyle v);
    // Has the signature of a notify event, so it can serve as the notifier window's handler as
    // well as be called directly.
    void ThemeChanged(TObject* Sender);
    TThemeNotifierWindow* NotifierWindow() const { return notifier_; }

protected:
    void DoLoaded() override;

private:
    void SettingsChanged(TObject* Sender);
    bool autoThemeAdapt_ = false;
    std::unique_ptr<TVekPanelSettings> settings_;
    AnsiString comments_;
    TVekPanelStyle style_ = psXP;
    TThemeNotifierWindow* notifier_ = nullptr;
};

// The XP colour scheme: 0 here, where the visual-style library does not exist.
int GetXPColorScheme();

// ---- Group ------------------------------------------------------------------------------
enum TGroupStyle { gsVertical, gsHorizontal };

// A panel that arranges other panels. Being a panel itself it has a caption and may sit inside
// another group. Children report to it through Synchronize, which ends in ChildPanelChanged.
class TVekPanelGroup : public TVekPanel {
public:
    explicit TVekPanelGroup(TComponent* AOwner);
    ~TVekPanelGroup() override;
    AnsiString ClassName() const override { return "TVekPanelGroup"; }

    TCustomVekPanel* AddPanel();
    TCustomVekPanel* InsertPanel(int Index);  // EListError outside 0 ... count
    void RemovePanel(int Index);              // out of range: nothing
    void MovePanel(int FromIndex, int ToIndex);  // EListError out of range
    TCustomVekPanel* GetPanel(int Index) const;  // EListError out of range
    void SetPanel(int Index, TCustomVekPanel* Value);
    int GetPanelCount() const { return int(panels_.size()); }
    void InitPanels();
    void Clear();
    void OpenAllPanels();
    void CloseAllPanels();
    // Has to be paired with EndUpdate; the count allows pairs to nest.
    void BeginUpdate();
    void EndUpdate();
    void UpdateGroup();
    void LoadPanelPositions();
    void SavePanelPositions();
    // Called by a child's Synchronize, with that child as the argument.
    void ChildPanelChanged(TCustomVekPanel* APanel);
    void ArrangeControls();

    int Columns() const { return columns_; }
    void SetColumns(int v);
    TVekPanelSettings* DefaultPanel() const { return defaultPanel_.get(); }
    void SetDefaultPanel(TVekPanelSettings* v) { defaultPanel_->Assign(v); }
    TGroupStyle GroupStyle() const { return groupStyle_; }
    void SetGroupStyle(TGroupStyle v);
    int HorzPadding() const { return horzPadding_; }
    void SetHorzPadding(int v);
    int VertPadding() const { return vertPadding_; }
    void SetVertPadding(int v);
    TScrollBar* ScrollBar() const { return scrollBar_; }

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    // Answers the state signal of the group's own caption; a plain child's caption signals the
    // child, whose StateChange is empty.
    void StateChange() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
    void UpdateScrollbar();
    void Renumber();
    // Returns a list by value, so a caller can go on walking it while panels_ changes.
    std::vector<TCustomVekPanel*> ChildPanels() const;
    void ArrangeVertical();
    void ArrangeHorizontal();
    void Scrolled(TObject* Sender);
    int NeededExtent() const;

    TScrollBar* scrollBar_ = nullptr;
    // The panels in index order, as plain pointers, so an entry has to go when its panel is
    // destroyed. Notification is where the group hears of that.
    std::vector<TCustomVekPanel*> panels_;
    // Decides ownership: a panel placed in the group by other means is not listed here and is not
    // the group's to free.
    std::vector<TCustomVekPanel*> created_;  // the panels this group made (and frees)
    std::unique_ptr<TVekPanelSettings> defaultPanel_;
    TGroupStyle groupStyle_ = gsVertical;
    int columns_ = 1, horzPadding_ = 8, vertPadding_ = 8;
    // Depth of nested BeginUpdate calls, 0 when none is open.
    int updateCount_ = 0;
    bool arranging_ = false, byIndex_ = false, updatingBar_ = false;
};

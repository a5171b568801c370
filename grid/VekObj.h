#pragma once
// Small classes the grid builds on: integer lists that report their changes, the sort
// order list, a picture by file name, arrow and pop-up windows, the list of controls
// placed in cells, and the visual-style colour scheme queries.
#include <functional>

#include "platform/controls/Buttons.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"

class TIntList;
using TIntListChangeEvent = std::function<void(TIntList* Sender, int Col, int Row)>;

// A list of 32-bit integers kept in the slots of a pointer list; Add, Delete and
// SetInteger report the change, Insert does not.
class TIntList : public TList {
public:
    TIntList(int Col, int Row) : col_(Col), row_(Row) {}
    AnsiString ClassName() const override { return "TIntList"; }

    void Add(int Value);
    void Delete(int Index) override;
    void Insert(int Index, int Value);
    // Empties the list without reporting a change.
    void Clear() override;
    int GetInteger(int Index) const;
    void SetInteger(int Index, int Value);
    int Items(int Index) const { return GetInteger(Index); }

    AnsiString GetStrValue() const;
    void SetStrValue(const AnsiString& Value);

    int Column() const { return col_; }
    int Row() const { return row_; }
    TIntListChangeEvent OnChange;

protected:
    void Changed();

private:
    int col_;
    int row_;
};

// One entry per sort column in priority order: bits 0-30 the column, bit 31 descending.
class TSortIndexList : public TIntList {
public:
    TSortIndexList() : TIntList(0, 0) {}
    AnsiString ClassName() const override { return "TSortIndexList"; }

    void AddIndex(int ColumnIndex, bool Ascending);
    int FindIndex(int ColumnIndex) const;
    int GetSortColumns(int Index) const;
    void SetSortColumns(int Index, int Value);
    // True for an ascending entry, the same sense as AddIndex and SetSortDirections.
    bool GetSortDirections(int Index) const;
    void SetSortDirections(int Index, bool Ascending);
    void ToggleIndex(int ColumnIndex);
};

// A picture referred to by file name; measured when the name is set, read at every draw.
class TFilePicture : public TPersistent {
public:
    AnsiString ClassName() const override { return "TFilePicture"; }
    // Copies the name and size without reloading.
    void Assign(TPersistent* Source) override;
    const AnsiString& Filename() const { return filename_; }
    // Stores the name and measures the picture; a missing or unreadable file raises.
    void SetFilename(const AnsiString& Value);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void DrawPicture(TCanvas* Canvas, const TRect& R);

private:
    AnsiString filename_;
    int width_ = 0;
    int height_ = 0;
};

enum TArrowDirection { arrUp, arrDown, arrLeft, arrRight };

// A small arrow in the grid's colour of choice, shown where a dragged column would land.
class TArrowWindow : public TPanel {
public:
    TArrowWindow(TWinControl* AOwner, TArrowDirection Direction);
    AnsiString ClassName() const override { return "TArrowWindow"; }
    TArrowDirection Direction() const { return direction_; }
    // The arrow's outline, seven points.
    std::vector<TPoint> Outline() const;

protected:
    void Paint() override;

private:
    TArrowDirection direction_;
};

// A small caption window, drawn over the grid while a column is moved.
class TPopupButton : public TCustomControl {
public:
    explicit TPopupButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TPopupButton"; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    TColor GradFrom() const { return gradFrom_; }
    void SetGradFrom(TColor v);
    TColor GradTo() const { return gradTo_; }
    void SetGradTo(TColor v);
    TComponent* Images() const { return images_; }
    void SetImages(TComponent* v) { images_ = v; }
    // A caption holding a closing tag is mini-HTML.
    bool CaptionIsHTML() const;

protected:
    void Paint() override;

private:
    bool flat_ = false;
    TColor gradFrom_ = clNone;
    TColor gradTo_ = clNone;
    TComponent* images_ = nullptr;
};

// A control placed in a cell (not owned).
class TControlItem : public TObject {
public:
    TControlItem(int AX, int AY, TControl* AControl) : X(AX), Y(AY), Control(AControl) {}
    AnsiString ClassName() const override { return "TControlItem"; }
    int X;
    int Y;
    TControl* Control;
};

// The grid's list of controls placed in cells; it owns the items, not the controls.
class TControlList : public TList {
public:
    ~TControlList() override;
    AnsiString ClassName() const override { return "TControlList"; }
    int AddControl(int X, int Y, TControl* Control);
    int ControlIndex(int X, int Y) const;
    TControlItem* GetControl(int Index) const { return static_cast<TControlItem*>(Items(Index)); }
    bool HasHandle(HWND Handle) const;
    void RemoveControl(int Index);
};

// ---- The grid's glyph button ----------------------------------------------------------
enum TDarAvodButtonStyle { tasButton, tasCheck };

// A window-less push or toggle button with a glyph, a caption, two-colour gradients for its
// normal, hot, pressed and checked looks, an optional drop-down part at its right end and
// colour presets that follow the visual-style colour scheme. Buttons of one GroupIndex
// under one parent act as radio buttons.
class TDarAvodButton : public TGraphicControl {
public:
    explicit TDarAvodButton(TComponent* AOwner);
    ~TDarAvodButton() override;
    AnsiString ClassName() const override { return "TDarAvodButton"; }

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    bool AutoThemeAdapt() const { return autoThemeAdapt_; }
    void SetAutoThemeAdapt(bool Value);
    bool AutoXPStyle() const { return autoXPStyle_; }
    void SetAutoXPStyle(bool Value) { autoXPStyle_ = Value; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor Value);
    TColor BorderDownColor() const { return borderDownColor_; }
    void SetBorderDownColor(TColor Value) { borderDownColor_ = Value; }
    TColor BorderHotColor() const { return borderHotColor_; }
    void SetBorderHotColor(TColor Value) { borderHotColor_ = Value; }
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor Value);
    TColor ColorDown() const { return colorDown_; }
    void SetColorDown(TColor Value) { colorDown_ = Value; }
    TColor ColorDownTo() const { return colorDownTo_; }
    void SetColorDownTo(TColor Value) { colorDownTo_ = Value; }
    TColor ColorHot() const { return colorHot_; }
    void SetColorHot(TColor Value) { colorHot_ = Value; }
    TColor ColorHotTo() const { return colorHotTo_; }
    void SetColorHotTo(TColor Value) { colorHotTo_ = Value; }
    TColor ColorChecked() const { return colorChecked_; }
    void SetColorChecked(TColor Value);
    TColor ColorCheckedTo() const { return colorCheckedTo_; }
    void SetColorCheckedTo(TColor Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool Down() const { return down_; }
    void SetDown(bool Value);
    bool DropDownButton() const { return dropDownButton_; }
    void SetDropDownButton(bool Value);
    TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
    void SetDropDownMenu(TPopupMenu* Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    // The glyphs are copies; the bottom-left pixel gives a glyph's transparent colour.
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* Value);
    TBitmap* GlyphHot() const { return glyphHot_.get(); }
    void SetGlyphHot(TBitmap* Value);
    TBitmap* GlyphDown() const { return glyphDown_.get(); }
    void SetGlyphDown(TBitmap* Value);
    TBitmap* GlyphDisabled() const { return glyphDisabled_.get(); }
    void SetGlyphDisabled(TBitmap* Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    bool Rounded() const { return rounded_; }
    void SetRounded(bool Value);
    bool Shaded() const { return shaded_; }
    void SetShaded(bool Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    TDarAvodButtonStyle Style() const { return style_; }
    void SetStyle(TDarAvodButtonStyle Value);

    TNotifyEvent OnDropDown;

    // Colour presets 0 to 6; any other number does nothing.
    void SetLook(int Preset);
    // The preset of the current colour scheme.
    void ThemeAdapt();
    // Rebuilds the grey silhouette drawn under a hot glyph.
    void GenerateShade();
    TBitmap* ShadeGlyph() const { return shade_.get(); }

    TButtonState State() const { return state_; }
    bool Hot() const { return hot_; }
    void Click() override;

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Paint() override;
    TControlActionLinkClass GetActionLinkClass() const override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

private:
    void UpdateExclusive();
    void UpdateTracking();
    void MouseEnter();
    void MouseLeave();
    // Fills R from Color to ColorTo (plainly when ColorTo is clNone) with an outline in
    // Border unless that is clNone.
    void Fill(TRect R, TColor Color, TColor ColorTo, TColor Border);
    void DrawGlyphAndCaption(TRect R, TPoint Offset, TButtonState State);
    static void CopyGlyph(TBitmap* Target, TBitmap* Source);

    bool allowAllUp_ = false;
    bool autoThemeAdapt_ = false;
    bool autoXPStyle_ = false;
    TColor borderColor_ = clNone;
    TColor borderDownColor_ = clNone;
    TColor borderHotColor_ = clNone;
    TColor colorTo_ = clNone;
    TColor colorDown_ = TColor(0xD8D3D2);
    TColor colorDownTo_ = clNone;
    TColor colorHot_ = TColor(0xCAC7C7);
    TColor colorHotTo_ = clNone;
    TColor colorChecked_ = clGray;
    TColor colorCheckedTo_ = clNone;
    int groupIndex_ = 0;
    bool down_ = false;
    bool dropDownButton_ = false;
    TPopupMenu* dropDownMenu_ = nullptr;
    bool flat_ = true;
    std::unique_ptr<TBitmap> glyph_, glyphHot_, glyphDown_, glyphDisabled_, shade_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    bool rounded_ = false;
    bool shaded_ = true;
    bool showCaption_ = true;
    int spacing_ = 4;
    TDarAvodButtonStyle style_ = tasButton;
    TButtonState state_ = bsUp;
    bool hot_ = false;
    bool dragging_ = false;
};

// Ties a TDarAvodButton to an action: caption, checked state (as Down) and group index.
class TDarAvodButtonActionLink : public TControlActionLink {
public:
    explicit TDarAvodButtonActionLink(TControl* AClient);
    AnsiString ClassName() const override { return "TDarAvodButtonActionLink"; }
    static TControlActionLink* Create(TControl* Client) { return new TDarAvodButtonActionLink(Client); }

    // The caption's test and change are the control link's.
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(int Value) override;

protected:
    TDarAvodButton* button_;
};

namespace VekObj {
// The platform is newer than version 5.0.
bool IsWinXPOrLater();
// 1 "NormalColor", 2 "HomeStead", 3 "Metallic"; 0 without active visual styles or for
// any other scheme.
int XPColorScheme();
}  // namespace VekObj

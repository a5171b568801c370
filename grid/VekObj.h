#pragma once
// Small classes the grid builds on: integer lists that report their changes, the sort
// order list, a picture by file name, arrow and pop-up windows, the list of controls
// placed in cells, and the visual-style colour scheme queries.
#include <functional>

#include "controls/GlyphButton.h"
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
using TDarAvodButtonStyle = TGlyphButtonStyle;

// The grid's glyph button: seven looks, the grid's gradient, a visual-style frame when asked.
class TDarAvodButton : public TVekGlyphButton {
public:
    explicit TDarAvodButton(TComponent* AOwner) : TVekGlyphButton(AOwner) {}
    AnsiString ClassName() const override { return "TDarAvodButton"; }
    bool AutoXPStyle() const { return autoXPStyle_; }
    void SetAutoXPStyle(bool Value) { autoXPStyle_ = Value; }

protected:
    TControlActionLinkClass GetActionLinkClass() const override;
    int LookCount() const override { return 7; }
    void DrawGradient(TCanvas* Canvas, TColor From, TColor To, const TRect& R) override;
    int ColorScheme() const override;
    bool DrawStyledFrame(TCanvas* Canvas, TRect& R, bool Pushed) override;
    bool GlyphInCornerWithoutCaption() const override { return true; }

private:
    bool autoXPStyle_ = false;
};

class TDarAvodButtonActionLink : public TVekGlyphButtonActionLink {
public:
    using TVekGlyphButtonActionLink::TVekGlyphButtonActionLink;
    AnsiString ClassName() const override { return "TDarAvodButtonActionLink"; }
    static TControlActionLink* Create(TControl* Client) { return new TDarAvodButtonActionLink(Client); }
};

namespace VekObj {
// The platform is newer than version 5.0.
bool IsWinXPOrLater();
// 1 "NormalColor", 2 "HomeStead", 3 "Metallic"; 0 without active visual styles or for
// any other scheme.
int XPColorScheme();
}  // namespace VekObj

#pragma once
// Common controls: the status bar, the progress bar, the animation and the date and time
// picker.
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/DateTime.h"

class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}
    AnsiString ClassName() const override { return "TStatusPanel"; }
    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& s);
    int Width() const { return width_; }
    void SetWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel b);
    void Assign(TPersistent* Source) override;

private:
    AnsiString text_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelStyle style_ = psText;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels : public TCollection {
public:
    explicit TStatusPanels(TStatusBar* StatusBar);
    AnsiString ClassName() const override { return "TStatusPanels"; }
    TStatusPanel* Items(int i) const { return static_cast<TStatusPanel*>(TCollection::Items(i)); }
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusBar* StatusBar() const { return statusBar_; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TStatusBar* statusBar_;
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel,
                                           const TRect& Rect)>;

// A self-drawn status bar, aligned to the bottom by default. The last panel takes the
// rest of the width.
class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;
    AnsiString ClassName() const override { return "TStatusBar"; }
    TStatusPanels* Panels() const { return panels_.get(); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    const AnsiString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const AnsiString& s);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);
    // The rectangle of panel i in client coordinates.
    TRect PanelRect(int i) const;
    TDrawPanelEvent OnDrawPanel;

protected:
    void Paint() override;
    virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    AnsiString simpleText_;
    bool sizeGrip_ = true;
};

class TProgressBar : public TCustomControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    AnsiString ClassName() const override { return "TProgressBar"; }
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    void StepIt();
    void StepBy(int delta);

protected:
    void Paint() override;

private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

// ---- TAnimate -------------------------------------------------------------------------------
// A silent animation: one of the system's common ones, drawn here, or a file of frames. No
// video decoder is at hand, so an animation file is a film strip: a picture whose frames
// stand side by side, each as wide as the picture is tall (the program's "Progress.vi" is
// one, drawn by the build). A file that is no such picture raises "Cannot open AVI".
enum TCommonAVI { aviNone, aviFindFile, aviCopyFile };

class TAnimate : public TCustomControl {
public:
    explicit TAnimate(TComponent* AOwner);
    ~TAnimate() override;
    AnsiString ClassName() const override { return "TAnimate"; }

    TCommonAVI CommonAVI() const { return commonAVI_; }
    // Plays a common animation instead of a file (aviNone: none); the control takes its size.
    void SetCommonAVI(TCommonAVI v);
    const AnsiString& FileName() const { return fileName_; }
    // Opens the file ("" closes it); the control takes the frame's size.
    void SetFileName(const AnsiString& v);
    bool Active() const { return active_; }
    // Starts (from the first frame) or stops playing; without frames it stays inactive.
    void SetActive(bool v);
    int FrameCount() const { return frameCount_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    // The frame shown now.
    int CurrentFrame() const { return frame_; }
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

protected:
    void Paint() override;

private:
    friend void StepAnimations();
    void Reset();
    void NextFrame();
    void CatchUp(UInt64 Now);
    void DrawCommon(TCanvas* c);
    TCommonAVI commonAVI_ = aviNone;
    AnsiString fileName_;
    std::unique_ptr<TBitmap> strip_;
    class TTimer* timer_ = nullptr;
    bool active_ = false;
    int frameCount_ = 0, frameWidth_ = 0, frameHeight_ = 0, frame_ = 0;
    UInt64 shownMs_ = 0;  // when the current frame was shown (GetTickCount64)
};

// Gives every playing animation the frame that is due and paints it at once. The system
// plays animations beside the program's work; here one thread does both, so loops that keep
// the event loop waiting (loading rows) call this now and then. Cheap: a clock read when no
// frame is due, and never more than the animation's own frame rate.
void StepAnimations();

// ---- Date and time picker -----------------------------------------------------------------
enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };

// A date or a time in a field; in dmComboBox mode F4 (or Alt+Down) drops a calendar. Each
// change of the value fires OnChange and sends the parent WM_NOTIFY with DTN_DATETIMECHANGE.
// The window is the toolkit's date editor.
class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    ~TDateTimePicker() override;
    AnsiString ClassName() const override { return "TDateTimePicker"; }

    TDateTime DateTime() const { return value_; }
    void SetDateTime(TDateTime Value);
    // The date part (the time part is kept when setting) and the time part (the date kept).
    TDateTime Date() const;
    void SetDate(TDateTime Value);
    TDateTime Time() const;
    void SetTime(TDateTime Value);
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind Value);
    TDTDateMode DateMode() const { return dateMode_; }
    void SetDateMode(TDTDateMode Value);
    // With ShowCheckbox the value may be unchecked (no date); without, it is always checked.
    bool ShowCheckbox() const { return showCheckbox_; }
    void SetShowCheckbox(bool Value) { showCheckbox_ = Value; }
    bool Checked() const { return checked_; }
    void SetChecked(bool Value) { checked_ = Value; }
    // FormatDateTime's pattern of the field; empty: the short date or the long time format.
    AnsiString Format() const { return format_; }
    void SetFormat(const AnsiString& Value);
    bool DroppedDown() const { return dropped_; }
    void SetDroppedDown(bool Value);
    // The field's text, as Format shows the value.
    AnsiString GetText() const override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    virtual void Change();

private:
    friend struct TDateTimePickerLink;
    void PushValue();
    TDateTime value_;
    TDateTimeKind kind_ = dtkDate;
    TDTDateMode dateMode_ = dmComboBox;
    bool showCheckbox_ = false;
    bool checked_ = true;
    bool dropped_ = false;
    bool pushing_ = false;
    AnsiString format_;
};

// ---- Tree view and list view ----------------------------------------------------------------
// Native item views with the toolkit's own scroll bars (see ScrollBarInfo.h). Their items
// are plain lines: a tree view's line is indented by one tab per level below its parent's.
class TCustomItemView : public TWinControl {
public:
    explicit TCustomItemView(TComponent* AOwner);
    ~TCustomItemView() override;
    AnsiString ClassName() const override { return "TCustomItemView"; }
    TStrings* Items() const { return items_.get(); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);

protected:
    void InitWidget() override;
    // Puts the lines into the window.
    virtual void ItemsChanged() = 0;

private:
    std::unique_ptr<TStringList> items_;
    TBorderStyle borderStyle_ = bsSingle;
};

class TCustomTreeView : public TCustomItemView {
public:
    explicit TCustomTreeView(TComponent* AOwner) : TCustomItemView(AOwner) {}
    AnsiString ClassName() const override { return "TCustomTreeView"; }
    void FullExpand();

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void ItemsChanged() override;

private:
    bool expanded_ = false;
};

class TTreeView : public TCustomTreeView {
public:
    explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
    AnsiString ClassName() const override { return "TTreeView"; }
};

class TCustomListView : public TCustomItemView {
public:
    explicit TCustomListView(TComponent* AOwner) : TCustomItemView(AOwner) {}
    AnsiString ClassName() const override { return "TCustomListView"; }
    // Scrolls the view by pixels (its bars count pixels); false without a window.
    bool Scroll(int dx, int dy);

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void ItemsChanged() override;
};

class TListView : public TCustomListView {
public:
    explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
    AnsiString ClassName() const override { return "TListView"; }
};

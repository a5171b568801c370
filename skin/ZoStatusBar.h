#pragma once
// The status bar: panels with a preferred width and two priorities. When the bar is short,
// panels of low view priority are hidden; when it is long, the spare width goes to the
// panels of highest stretch priority. A panel may hold a child control, placed inside it; a
// child inserted into the bar gets a panel of its own. In the bottom-right corner of a
// normal, sizeable form the bar shows a size grip, which sizes the form through its
// decorator.
#include <functional>

#include "platform/controls/ComCtrls.h"
#include "skin/ZoControl.h"

class TCustomImageList;
class TZoCustomStatusBar;
class TZoStatusPanel;

// The same two styles as the platform's status panels.
using TZoStatusPanelstyle = TStatusPanelStyle;
enum TZoStatusGliphLayout { sglGlyphLeft, sglGlyphRight };
using TPercent = Byte;  // 0 .. 100

using TZoPanelNotifyEvent = std::function<void(TZoCustomStatusBar* StatusBar, TZoStatusPanel* Panel)>;
using TZoDrawPanelEvent =
    std::function<void(TZoCustomStatusBar* StatusBar, TZoStatusPanel* Panel, const TRect& Rect)>;
// Makes a panel of the bar's panel class in the collection.
using TZoStatusPanelClass = std::function<TZoStatusPanel*(TCollection* Panels)>;
using TZoCreatePanelClassEvent = std::function<void(TObject* Sender, TZoStatusPanelClass& PanelClass)>;

class TZoStatusPanel : public TCollectionItem {
public:
    explicit TZoStatusPanel(TCollection* Collection);
    ~TZoStatusPanel() override;
    AnsiString ClassName() const override { return "TZoStatusPanel"; }
    void Assign(TPersistent* Source) override;
    AnsiString DisplayName() const override;

    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v);
    int Width() const { return width_; }
    void SetWidth(int v);
    int GetCurrentWidth() const { return curWidth_ < maxWidth_ ? curWidth_ : maxWidth_; }
    bool Shown() const { return shown_; }
    const WideString& Text() const { return text_; }
    void SetText(const WideString& v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TZoStatusPanelstyle Style() const { return style_; }
    void SetStyle(TZoStatusPanelstyle v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    TZoStatusGliphLayout Layout() const { return layout_; }
    void SetLayout(TZoStatusGliphLayout v);
    bool ShowImage() const { return showImage_; }
    void SetShowImage(bool v);
    TPercent StretchPriority() const { return stretchPriority_; }
    void SetStretchPriority(TPercent v);
    TPercent ViewPriority() const { return viewPriority_; }
    void SetViewPriority(TPercent v);
    bool Framed() const { return framed_; }
    void SetFramed(bool v);
    TControl* Control() const { return control_; }
    // Raises EInvalidOperation for the bar itself or one of its parents.
    void SetControl(TControl* v);

    TZoCustomStatusBar* StatusBar() const;

private:
    friend class TZoCustomStatusBar;
    int maxWidth_ = 10000;
    int width_ = 50;
    int curWidth_ = 0;
    bool shown_ = false;
    WideString text_;
    TAlignment alignment_ = taLeftJustify;
    TZoStatusPanelstyle style_ = psText;
    int imageIndex_ = -1;
    int margin_ = 2;
    int spacing_ = 4;
    TZoStatusGliphLayout layout_ = sglGlyphLeft;
    bool showImage_ = true;
    TPercent stretchPriority_ = 0;
    TPercent viewPriority_ = 100;
    int left_ = 0, right_ = 0;
    bool framed_ = true;
    TControl* control_ = nullptr;
};

class TZoStatusPanels : public TCollection {
public:
    explicit TZoStatusPanels(TZoCustomStatusBar* StatusBar);
    AnsiString ClassName() const override { return "TZoStatusPanels"; }
    // Out-of-range indexes raise the collection's EListError.
    TZoStatusPanel* GetItem(int i) const { return static_cast<TZoStatusPanel*>(Items(i)); }
    void SetItem(int i, TZoStatusPanel* v) { GetItem(i)->Assign(v); }
    // Add and Insert both append (the index is not used).
    TZoStatusPanel* Add();
    TZoStatusPanel* Insert(int Index);
    TZoStatusPanel* FindPanel(TControl* Control) const;
    TZoCustomStatusBar* GetOwner() const { return bar_; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TZoCustomStatusBar* bar_;
    bool adding_ = false;
};

class TZoCustomStatusBar : public TZoCustomControl {
public:
    explicit TZoCustomStatusBar(TComponent* AOwner);
    ~TZoCustomStatusBar() override;
    AnsiString ClassName() const override { return "TZoCustomStatusBar"; }

    TZoStatusPanels* Panels() const { return panels_.get(); }
    void SetPanels(TZoStatusPanels* v) { panels_->Assign(v); }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* v);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);
    TZoStatusPanel* PressedPanel() const { return pressed_; }

    TZoPanelNotifyEvent OnPanelClick, OnPanelDblClick;
    TZoDrawPanelEvent OnDrawPanel;
    TZoCreatePanelClassEvent OnCreatePanelClass;

    virtual TZoStatusPanel* CreatePanel();
    // Layout: the panels' widths and places from the bar's width and their priorities.
    void UpdatePanels();
    // Out-of-range indexes raise the collection's EListError.
    virtual TRect GetPanelRect(int Index);
    virtual TRect GetPanelClientRect(TZoStatusPanel* Panel);
    TRect GetPanelsRect();
    TZoStatusPanel* GetPanelAt(TPoint P);
    virtual TRect GetGripperRect();
    bool IsSizeGripVisible();
    virtual TRect GetImageRect(TZoStatusPanel* Panel);
    virtual TPoint GetImageSize(TZoStatusPanel* Panel);
    virtual TPoint GetTextSize(TZoStatusPanel* Panel);
    virtual TRect GetTextRect(TZoStatusPanel* Panel);
    // Repaints one panel now (out of range: nothing).
    virtual void PaintPanel(int Index);
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void PaintBuffer() override;
    void PaintBorder() override;
    void Resize() override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual void DrawPanelImage(TZoStatusPanel* Panel, const TRect& Rect);
    virtual void DrawPanelText(TZoStatusPanel* Panel, const TRect& Rect);
    virtual void DrawPanel(TZoStatusPanel* Panel, const TRect& Rect, bool IsLast);
    virtual void PaintGripper();
    virtual void PaintBackGround();
    virtual void DoPanelClick(TZoStatusPanel* Panel);
    virtual void DoPanelDblClick(TZoStatusPanel* Panel);
    virtual void DoDrawPanel(TZoCustomStatusBar* Bar, TZoStatusPanel* Panel, const TRect& Rect);

private:
    friend class TZoStatusPanel;
    friend class TZoStatusPanels;
    void PanelsChanged(TZoStatusPanel* Item);
    void ControlChange(TControl* Control, bool Inserting);
    bool ForwardToGrip(UINT Msg, int X, int Y);

    std::unique_ptr<TZoStatusPanels> panels_;
    TZoStatusPanel* pressed_ = nullptr;
    TCustomImageList* images_ = nullptr;
    bool sizeGrip_ = true;
    bool updating_ = false;
    TWinControl* gripWindow_ = nullptr;  // the decorated form being sized from the grip
};

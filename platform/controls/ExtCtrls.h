#pragma once
// Timer, panel, image, bevel, paint box and the web browser view.
#include "platform/controls/Controls.h"
#include "platform/controls/StdCtrls.h"

class QTimer;
struct TWebLink;

// ---- TTimer ---------------------------------------------------------------------------------
// Fires OnTimer every Interval milliseconds while Enabled, inside modal loops too.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    AnsiString ClassName() const override { return "TTimer"; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    Cardinal Interval() const { return interval_; }
    void SetInterval(Cardinal ms);
    TNotifyEvent OnTimer;
    // OnTimer needs a handler to run; setting it after Enabled starts the timer.
    void SetOnTimer(TNotifyEvent e);

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    bool enabled_ = true;
    Cardinal interval_ = 1000;
    QTimer* timer_ = nullptr;
    bool inTimer_ = false;
};

// ---- Bevels and panels --------------------------------------------------------------------
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TPanelBevel = TBevelCut;
using TBevelWidth = int;


class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    AnsiString ClassName() const override { return "TCustomPanel"; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel b);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel b);
    TBevelWidth BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(TBevelWidth w);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }
    bool Locked = false;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) const override;
    void TextChanged() override;

private:
    TAlignment alignment_ = taCenter;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    TBevelWidth bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    bool fullRepaint_ = true;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
    AnsiString ClassName() const override { return "TPanel"; }
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    AnsiString ClassName() const override { return "TBevel"; }
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// ---- Radio groups -------------------------------------------------------------------------
// A group box holding one radio button per item, laid out top to bottom in Columns columns.
class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* AOwner);
    ~TCustomRadioGroup() override;
    AnsiString ClassName() const override { return "TCustomRadioGroup"; }
    // The captions; changing them remakes the buttons (the checked index stays when it is
    // still an item).
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* v);  // copies
    // The checked item, -1 for none; a value past the last item checks the last one.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v);
    int Columns() const { return columns_; }
    void SetColumns(int v);  // 1 to 16
    int ButtonCount() const { return int(buttons_.size()); }
    TRadioButton* Buttons(int Index) const;

protected:
    // OnClick follows a change of ItemIndex by the user or by code.
    virtual bool CanModify() { return true; }
    void Resize() override;
    void FontChanged() override;
    void EnabledChanged() override;

private:
    friend class TRadioGroupStrings;
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClicked(int Index);
    std::unique_ptr<TStrings> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
    AnsiString ClassName() const override { return "TRadioGroup"; }
};

// ---- Images ---------------------------------------------------------------------------------
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    AnsiString ClassName() const override { return "TImage"; }
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* p);  // copies
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

protected:
    void Paint() override;
    // Where the picture lands in the client area.
    TRect DestRect() const;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool autoSize_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
};

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TPaintBox"; }
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// ---- Web browser --------------------------------------------------------------------------
// Shows local HTML files (a path or a file:// address) and, when the address is reachable,
// http(s) pages as rich text. No scripts, no plug-ins.
class TWebBrowser : public TWinControl {
public:
    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;
    AnsiString ClassName() const override { return "TWebBrowser"; }
    void Navigate(const AnsiString& URL);
    // Web addresses with PostData are posted (Headers: "Name: value" lines separated by
    // CR LF; a page coded as gzip or deflate is decoded); a local file ignores both.
    void Navigate(const AnsiString& URL, const AnsiString& PostData, const AnsiString& Headers);
    // The address shown (after Navigate; the file:// form for local files).
    const AnsiString& LocationURL() const { return locationURL_; }
    // The HTML last loaded (UTF-8 as read); empty before the first page.
    AnsiString DocumentText() const;
    bool Busy() const { return busy_; }
    void Stop();
    void Refresh2() { Navigate(locationURL_); }

    using TDocumentCompleteEvent = std::function<void(TObject* Sender, const AnsiString& URL)>;
    TDocumentCompleteEvent OnDocumentComplete;
    using TNavigateErrorEvent = std::function<void(TObject* Sender, const AnsiString& URL,
                                                   int StatusCode)>;
    TNavigateErrorEvent OnNavigateError;

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;

private:
    friend struct TWebLink;
    void ShowDocument(const std::string& html, const AnsiString& baseUrl);
    void Failed(const AnsiString& url, int status);
    AnsiString locationURL_;
    std::string html_;       // UTF-8
    AnsiString baseUrl_;
    bool busy_ = false;
    std::unique_ptr<TWebLink> web_;
};

#pragma once
// The windowless tool button: a glyph and a caption in one of four layouts, an optional
// chevron part that drops a menu, groups in which one button stays down, auto-repeat while
// held, and a flat style framed only under the pointer. Classic look only.
#include <memory>

#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"
#include "skin/ZoControl.h"

class TTimer;

enum TZoChevronPos { dmpBottom, dmpRight };

class TZoCustomSpeedButton : public TZoGraphicControl {
public:
    // The button's state; disabled is set by the painting.
    enum : Byte { kUp = 0, kDisabled = 1, kPressed = 2, kDown = 3, kChevronPressed = 4 };

    explicit TZoCustomSpeedButton(TComponent* AOwner);
    ~TZoCustomSpeedButton() override;
    AnsiString ClassName() const override { return "TZoCustomSpeedButton"; }

    bool ShowChevron() const { return showChevron_; }
    void SetShowChevron(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    TZoChevronPos MenuPosition() const { return menuPosition_; }
    void SetMenuPosition(TZoChevronPos v) { menuPosition_ = v; }
    TPopupMenu* ChevronMenu() const { return chevronMenu_; }
    void SetChevronMenu(TPopupMenu* m);
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    bool ShowGlyph() const { return showGlyph_; }
    void SetShowGlyph(bool v);
    // 1..4; other values are clamped.
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);
    bool BlackAndWhiteGlyph() const { return blackAndWhite_; }
    void SetBlackAndWhiteGlyph(bool v);
    bool AllowTimer() const { return allowTimer_; }
    void SetAllowTimer(bool v) { allowTimer_ = v; }
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);
    Byte State() const { return state_; }
    bool MouseHeld() const { return mouseHeld_; }
    TTimer* RepeatTimer() const { return timer_; }
    // One tick of the repeat timer, as the timer runs it.
    void TimerExpired();

    TNotifyEvent OnChevronClick;

    virtual TRect GetButtonRect() const;
    virtual TRect GetChevronRect() const;
    virtual TRect GetDropDownArrowRect() const;
    virtual TRect GetGlyphRect() const;
    virtual TRect GetCaptionRect() const;
    virtual int GetChevronWidth() const { return 14; }
    virtual TSize GetDropDownArrowSize() const { return {5, 3}; }
    virtual TSize GetGlyphSize() const;
    virtual TSize GetCaptionSize() const;
    TPoint GetZoChevronPos() const;
    bool CheckMenuDropDown(TPoint pos, bool forced);
    void CheckChevronDropDown();
    void Click() override;
    // An action's image becomes the glyph while the button has none of its own.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void Dispatch(TMessage& Message) override;

protected:
    void PaintBuffer() override;
    virtual void DrawDropDownArrow(TPoint offset);
    virtual void DrawGlyph(TPoint offset);
    virtual void DrawCaption(TPoint offset);
    virtual void ChevronClick();
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void UpdateExclusive();

private:
    void GlyphChanged();
    bool OwnedBySpin() const;

    bool showChevron_ = false;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    TZoChevronPos menuPosition_ = dmpBottom;
    TPopupMenu* chevronMenu_ = nullptr;
    std::unique_ptr<TBitmap> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool showCaption_ = true, showGlyph_ = true;
    int numGlyphs_ = 1;
    bool blackAndWhite_ = false;
    bool allowTimer_ = false;
    TTimer* timer_ = nullptr;
    WideString caption_;
    Byte state_ = kUp;
    bool mouseHeld_ = false;
    bool settingCaption_ = false;
    // Shared with a running click, which must not touch a button freed inside it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TZoSpeedDivider : public TZoGraphicControl {
public:
    explicit TZoSpeedDivider(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoSpeedDivider"; }

protected:
    void PaintBuffer() override;
};

class TZoSpeedContainer : public TZoCustomControl {
public:
    explicit TZoSpeedContainer(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoSpeedContainer"; }

protected:
    void PaintBuffer() override;
};

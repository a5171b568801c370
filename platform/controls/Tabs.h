#pragma once
// A row of tabs along a control's edge, self-drawn, so it paints without a window too. A
// click on another tab asks OnChange, which may refuse; setting TabIndex from code asks no
// one. TabIndex is -1 (no tab) or a tab; deleting tabs keeps it on one.
#include <memory>

#include "platform/controls/Controls.h"

using TTabChangeEvent = std::function<void(TObject* Sender, int NewTab, bool& AllowChange)>;

class TTabSet : public TCustomControl {
public:
    explicit TTabSet(TComponent* AOwner);
    ~TTabSet() override;
    AnsiString ClassName() const override { return "TTabSet"; }

    TStrings* Tabs() const { return tabs_.get(); }
    int TabIndex() const { return tabIndex_; }
    // Values outside -1..tab count - 1 are ignored.
    void SetTabIndex(int Value);
    // The tab at p (client coordinates), -1 for none.
    int ItemAtPos(const TPoint& p);
    // The tab's rectangle in client coordinates; empty for an index outside the tabs.
    TRect ItemRect(int Index);

    TColor SelectedColor() const { return selectedColor_; }
    void SetSelectedColor(TColor Value);
    TColor UnselectedColor() const { return unselectedColor_; }
    void SetUnselectedColor(TColor Value);
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor Value);
    bool DitherBackground() const { return ditherBackground_; }
    void SetDitherBackground(bool Value);

    TTabChangeEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void TabsChanged();
    std::unique_ptr<TStringList> tabs_;
    int tabIndex_ = -1;
    TColor selectedColor_ = clBtnFace;
    TColor unselectedColor_ = clWindow;
    TColor backgroundColor_ = clBtnFace;
    bool ditherBackground_ = true;
};

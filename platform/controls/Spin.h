#pragma once
// The spin edit: an edit holding a whole number, with up and down arrows beside it.
#include "platform/controls/StdCtrls.h"

struct TSpinLink;

class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* AOwner);
    ~TSpinEdit() override;
    AnsiString ClassName() const override { return "TSpinEdit"; }

    // The number in the text. A text that is no number reads as MinValue (TextIsNumber
    // tells the two apart); leaving the edit rewrites such a text as the value it reads as.
    int Value() const;
    // Stores the value kept within the bounds as decimal text (OnChange when it differs).
    void SetValue(int v);
    bool TextIsNumber() const;
    // Bounds; when both are equal (0 and 0 by default) the value is not bounded. Changing
    // one brings the value back into them.
    int MinValue() const { return minValue_; }
    void SetMinValue(int v);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int v);
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    // False: the text cannot be typed into, only stepped.
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool v);
    // The value within the bounds.
    int CheckValue(int v) const;

    // The arrows' actions (also VK_UP and VK_DOWN).
    virtual void UpClick(TObject* Sender);
    virtual void DownClick(TObject* Sender);

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void BoundsChanged(bool sizeChanged) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    // Digits, a sign and editing keys; letters are refused.
    virtual bool IsValidChar(char Key) const;

private:
    friend struct TSpinLink;
    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    bool editorEnabled_ = true;
    std::unique_ptr<TSpinLink> spin_;
};

// The name the forms' component type carries.
using TCSpinEdit = TSpinEdit;

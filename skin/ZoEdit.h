#pragma once
// The self-drawn single-line edit: its own UTF-16 text, caret and selection drawn on the
// control base's buffer; keyboard, mouse, clipboard, input-method composition, a context menu
// of the library's popup menu and an undo history.
//
// Positions count UTF-16 units from 0 (the undo records and FirstVisibleChar count from 1).
// Every position a caller gives is clamped to the text, and one that falls between the
// halves of a surrogate pair moves to the pair's start: a pair is one character to the caret,
// the selection, Backspace and Delete, words and MaxLength (which counts characters).
#include <memory>
#include <vector>

#include "platform/controls/StdCtrls.h"  // TEditCharCase
#include "skin/ZoControl.h"

class TZoCustomPopupMenu;
class TZoCustomItem;
class TZoPopupMenuOptions;
class TZoAnimation;

enum TPasswordKind { pkNone, pkChar, pkRect, pkRoundRect, pkCircle, pkTriangle };
enum TActionType { atDelete, atInsert };

struct TEditAction {
    TActionType ActionType = atInsert;
    // Undoing this one undoes the one below it too (the deletion a replacement made).
    bool Chained = false;
    int Position = 0;     // 1-based: where the fragment was, or where the insertion starts
    WideString Fragment;  // deletions
    int Count = 0;        // insertions
};

class TZoCustomEdit;

// Last in, first out. Consecutive typing merges into one insertion, consecutive deleting at
// one place into one deletion.
class TEditActionStack {
public:
    explicit TEditActionStack(TZoCustomEdit* Edit);
    ~TEditActionStack();
    void FragmentDeleted(int Position, const WideString& Fragment);
    void FragmentInserted(int Position, int Count, bool Chained);
    void CaretMovedBy(int) {}
    // Undoes the top action (and those chained below it); false when there was none. An
    // action that no longer fits the text (the text was set by code since) is dropped.
    bool RollBackAction();
    int Count() const { return int(actions_.size()); }
    bool Empty() const { return actions_.empty(); }
    const TEditAction* Peek() const { return actions_.empty() ? nullptr : actions_.back().get(); }

private:
    TZoCustomEdit* edit_;
    std::vector<std::unique_ptr<TEditAction>> actions_;
};

class TZoCustomEdit : public TZoCustomControl {
public:
    explicit TZoCustomEdit(TComponent* AOwner);
    ~TZoCustomEdit() override;
    AnsiString ClassName() const override { return "TZoCustomEdit"; }

    // ---- Text
    const WideString& WideText() const { return text_; }
    void SetText(const WideString& s);
    // The 8-bit text of the class library: taken as the wide text, without OnChange.
    void SetText(const AnsiString& s) override;
    void Clear() { SetText(WideString()); }

    // ---- Caret and selection
    int CaretPosition() const { return caretPosition_; }
    void SetCaretPosition(int Position);
    void UpdateCaretePosition() { SetCaretPosition(caretPosition_); }
    int SelectionBase() const { return selectionBase_; }
    int SelectionExtent() const { return selectionExtent_; }
    int FirstVisibleChar() const { return firstVisibleChar_; }
    int GetSelStart() const;
    void SetSelStart(int Position);
    int GetSelLength() const;
    void SetSelLength(int Length);
    WideString GetSelText() const;
    void SelectAll();
    void SelectWord();

    // ---- Editing
    void InsertText(const WideString& s);
    void InsertChar(char16_t c);
    void InsertAfter(int Position, const WideString& s, bool Select);
    void DeleteFrom(int Index, int Count, bool Select);
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool UnDo();
    TEditActionStack* UndoHistory() const { return undo_.get(); }

    // ---- Geometry and words
    int GetCharX(int Position);
    int GetCoordinatePosition(int X);
    int GetNextWordBeging(int Position) const;
    int GetPrivWordBeging(int Position) const;
    unsigned GetAlignmentFlags() const;
    WideString GetVisibleSelText() const;
    void UpdateFirstVisibleChar();
    void UpdateCarete();
    virtual TRect GetEditRect();
    virtual int GetPasswordCharWidth();
    virtual TRect GetSelRect();

    // ---- Properties
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    char16_t PasswordWideChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t c);
    void SetPasswordWideChar(char16_t c) { SetPasswordChar(c); }
    TPasswordKind PasswordKind() const { return passwordKind_; }
    void SetPasswordKind(TPasswordKind v);
    TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment v);
    TZoPopupMenuOptions* ContextMenuOptions() const { return contextMenuOptions_.get(); }
    void SetContextMenuOptions(TZoPopupMenuOptions* v);
    // Stored only: the context menu takes its look from ContextMenuOptions.
    void SetPopupMenuDropShadow(bool v) { popupDropShadow_ = v; }
    void SetPopupMenuShowAnimationTime(int v) { popupAnimationTime_ = v; }
    void SetPopupMenuBlendValue(int v) { popupBlendValue_ = v; }
    void SetPopupMenuShadowWidth(int v) { popupShadowWidth_ = v; }
    void SetPopupMenuShowAnimation(TZoAnimation* v) { popupAnimation_ = v; }
    void SetPopupMenuBlend(bool v) { popupBlend_ = v; }
    TNotifyEvent OnChange;

    // ---- Composition: the string an input method is composing now (not part of Text).
    const WideString& CompositionText() const { return composition_; }

    // ---- Context menu (built on first use)
    TZoCustomPopupMenu* ContextMenu() const { return popupMenu_; }
    void BuildPopupMenu();
    virtual void UpdatePopupMenuItems();
    void DoUndo(TObject*) { UnDo(); }
    void DoCut(TObject*) { CutToClipboard(); }
    void DoCopy(TObject*) { CopyToClipboard(); }
    void DoPaste(TObject*) { PasteFromClipboard(); }
    void DoDelete(TObject*) { ClearSelection(); }
    void DoSelectAll(TObject*) { SelectAll(); }

    void Dispatch(TMessage& Message) override;

protected:
    virtual void PaintText();
    virtual void PaintBackground(const TRect& Rect);
    virtual void PaintSelectedText();
    virtual void DrawPasswordChar(TRect Cell, bool Selected);
    virtual bool ValidText(const WideString&) { return true; }
    // Whether a character an input method committed is taken (a filtering edit refuses some).
    virtual bool AcceptsComposedChar(const WideString&) { return true; }
    virtual TZoCustomPopupMenu* CreatePopupMenu();
    virtual TZoCustomItem* CreatePopupMenuItem();
    virtual void ShowCaret();
    virtual void HideCaret();
    virtual void Change();
    // A pick-only combo box draws its content itself: painting stops after the background.
    virtual bool DrawsOwnContent() const { return false; }
    // The wanted height; always true.
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    void AdjustAutoSize();

    void DoLoaded() override;
    void PaintBuffer() override;
    void BorderChanged() override;
    void HasFocus() override;
    void KillFocus() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    AnsiString GetText() const override;
    void FontChanged() override;
    void EnabledChanged() override;
    // Shows the context menu at a screen point.
    virtual void ContextMenuAt(TPoint P);

    // The caret moves to c with the selection extended from where it was (Shift).
    void ExtendTo(int c);
    // The text's canvas for measuring outside painting.
    TCanvas* MeasureCanvas();

private:
    friend class TEditActionStack;
    int Clamp(int Position) const;
    int NextChar(int Position) const;
    int PrevChar(int Position) const;
    int CharCount(int From, int To) const;
    // Caret and selection moved into the text after it changed.
    void FitPositions();
    int TextWidthOf(int From, int To);
    int FullTextWidth();
    int AlignmentOffset();
    WideString Cased(const WideString& s) const;
    void StartComposition();
    void Composition(TMessage& Message);
    void EndComposition();
    void PaintComposition();

    WideString text_;
    bool mouseSelecting_ = false;
    int caretPosition_ = 0;
    int selectionBase_ = 0;
    int selectionExtent_ = 0;
    int firstVisibleChar_ = 1;
    TZoCustomPopupMenu* popupMenu_ = nullptr;
    std::vector<TZoCustomItem*> menuItems_;  // in the menu's order, separators included
    bool autoSelect_ = true;
    bool autoSize_ = true;
    TEditCharCase charCase_ = ecNormal;
    bool hideSelection_ = true;
    int maxLength_ = 0;
    bool readOnly_ = false;
    char16_t passwordChar_ = 0;
    TPasswordKind passwordKind_ = pkNone;
    TAlignment textAlignment_ = taLeftJustify;
    std::unique_ptr<TEditActionStack> undo_;
    bool popupDropShadow_ = false;
    int popupAnimationTime_ = 300;
    int popupBlendValue_ = 150;
    int popupShadowWidth_ = 4;
    TZoAnimation* popupAnimation_ = nullptr;
    bool popupBlend_ = false;
    std::unique_ptr<TZoPopupMenuOptions> contextMenuOptions_;
    std::unique_ptr<TCanvas> measure_;
    char leadByte_ = 0;        // the first byte of a double-byte character typed as two
    WideString composition_;   // what the input method composes now
};

// The edit as a form places it.
class TZoEdit : public TZoCustomEdit {
public:
    using TZoCustomEdit::TZoCustomEdit;
    AnsiString ClassName() const override { return "TZoEdit"; }
};

#pragma once
// Edit masks: the mask language of the class library and the masked edit built on it.
//
// A mask has up to three sections separated by ';': the mask itself, the save-literals flag
// ('0' drops the literal characters from the saved text, anything else keeps them; default
// keep) and the blank character shown in unfilled places (default '_').
//   0 digit, required        9 digit, optional        # digit, '+' or '-', optional
//   L letter, required       l letter, optional       A letter or digit, required
//   a letter or digit, opt.  C any character, req.    c any character, optional
//   > upper case follows     < lower case follows     <> no case conversion
//   \ the next character is literal                     _ a literal blank
//   : time separator          / date separator         ! optional places fill from the left
// Letters are ASCII letters and double-byte (Korean) characters; a double-byte character
// takes two neighbouring places that both accept it. Every other mask character is a
// literal. Positions count CP949 bytes of the displayed text.
#include <vector>

#include "platform/controls/StdCtrls.h"

ZV_DECLARE_EXCEPTION(EDBEditError, Exception);

using TEditMask = AnsiString;

enum TMaskCharType { mcNone, mcLiteral, mcIntlLiteral, mcDirective, mcMask, mcMaskOpt };

// One compiled mask. Empty() when the mask text is empty (no masking).
class TEditMaskEngine {
public:
    TEditMaskEngine() = default;
    explicit TEditMaskEngine(const TEditMask& Mask);

    bool Empty() const { return places_.empty(); }
    const TEditMask& Mask() const { return mask_; }
    bool SaveLiterals() const { return saveLiterals_; }
    char BlankChar() const { return blank_; }
    bool Reverse() const { return reverse_; }

    // Places of the displayed text (one per byte).
    int Length() const { return int(places_.size()); }
    bool IsLiteral(int Pos) const;
    char Literal(int Pos) const;    // the literal's character (0 for a mask place)
    bool IsRequired(int Pos) const;
    // Whether a single-byte character may stand in a place; Convert applies its case.
    bool Accepts(int Pos, char Ch) const;
    char Convert(int Pos, char Ch) const;
    // Whether a double-byte character may take Pos and Pos + 1.
    bool AcceptsDouble(int Pos) const;

    // The displayed text of an untouched edit: blanks and literals.
    AnsiString EmptyText() const;
    // The displayed text of a value (a saved text, with or without literals). A character
    // a place does not accept leaves that place blank; an overlong value is cut.
    AnsiString Format(const AnsiString& Value) const;
    // A text as an edit holds it: a text of the mask's shape (its length, its literals in
    // place) keeps its places, blanks included; any other text is formatted as a value.
    AnsiString Reshape(const AnsiString& Text) const;
    // The saved text of a displayed text: blanks become spaces, literals are kept or
    // dropped by the save flag, trailing spaces are removed.
    AnsiString Saved(const AnsiString& Display) const;
    // The first required place that is blank; -1 when every one is filled.
    int FirstMissing(const AnsiString& Display) const;
    // The next (or previous) place at or after (before) Pos that is not a literal; Length()
    // (or -1) when there is none.
    int NextEditable(int Pos) const;
    int PriorEditable(int Pos) const;
    // Whether a displayed place holds a value (not the blank or a space).
    bool Filled(const AnsiString& Display, int Pos) const;

private:
    struct TPlace {
        TMaskCharType Type = mcLiteral;
        char Ch = 0;      // mask character, or the literal
        int Case = 0;     // 1 upper, -1 lower
    };
    TEditMask mask_;
    std::vector<TPlace> places_;
    bool saveLiterals_ = true;
    char blank_ = '_';
    bool reverse_ = false;
};

// The class library's free functions over masks.
AnsiString FormatMaskText(const TEditMask& EditMask, const AnsiString& Value);
bool MaskGetMaskSave(const TEditMask& EditMask);
char MaskGetMaskBlank(const TEditMask& EditMask);

// An edit whose text follows a mask. Without a mask it is a plain edit. With one, the edit
// shows EditText (blanks and literals) and Text is the saved text; typing overwrites the
// place at the cursor, refuses what the place does not take, and skips literals;
// Backspace and Delete blank places without moving the rest.
class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);
    ~TCustomMaskEdit() override;
    AnsiString ClassName() const override { return "TCustomMaskEdit"; }

    const TEditMask& EditMask() const { return engine_.Mask(); }
    // Keeps the saved text, shown through the new mask.
    void SetEditMask(const TEditMask& Value);
    bool IsMasked() const { return !engine_.Empty(); }
    const TEditMaskEngine& MaskEngine() const { return engine_; }

    // The text as shown (with blanks and literals).
    AnsiString EditText() const;
    void SetEditText(const AnsiString& Value);
    // Masked: the saved text; setting formats it through the mask.
    AnsiString GetText() const override;
    void SetText(const AnsiString& s) override;

    // Raises EDBEditError "Invalid input value.  Use escape key to abandon changes" when a
    // required place of a modified masked edit is blank, leaving the cursor there.
    virtual void ValidateEdit();
    // Whether the displayed text fills every required place.
    bool MaskComplete() const;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    void DoEnter() override;
    void Change() override;
    // Whether leaving the edit checks the mask (ValidateEdit); the grid's editor does not.
    virtual bool ValidateOnExit() const { return true; }
    // The typed character, after the mask took it (false: refused).
    bool MaskTypeChar(char Ch);
    void MaskDelete(bool Backward);

private:
    void ShowDisplay(const AnsiString& Display, int Cursor);
    TEditMaskEngine engine_;
    char pendingLead_ = 0;     // first byte of a double-byte character being typed
    bool reformatting_ = false;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
    AnsiString ClassName() const override { return "TMaskEdit"; }
};

#pragma once
// Cell text checkers: a grid passes cell texts through its CellChecker to correct them
// and to mark errors in them. The base checker changes nothing.
#include "platform/classes/Classes.h"

class ZIzeDavudaVedaCheck : public TComponent {
public:
    explicit ZIzeDavudaVedaCheck(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "ZIzeDavudaVedaCheck"; }

    virtual AnsiString MarkError(int ACol, int ARow, const AnsiString& S) { return S; }
    virtual AnsiString Correct(int ACol, int ARow, const AnsiString& S) { return S; }
    virtual void StartCheck() {}
    virtual void StopCheck() {}

    // S with the first occurrence of Find replaced.
    AnsiString ReplaceOnce(const AnsiString& S, const AnsiString& Find,
                           const AnsiString& Replacement) const;
    // S with every occurrence of Word in its visible text enclosed in <Tag> and </Tag>.
    AnsiString HiLight(const AnsiString& S, const AnsiString& Word, const AnsiString& Tag,
                       bool CaseSensitive) const;

    bool GotoCell = false;
    bool AutoCorrect = false;
    bool AutoMarkError = false;
    bool UseCorrect = false;
    bool UseMarkError = false;
};

// Capitalises the first letter of each sentence.
class TCapitalCheck : public ZIzeDavudaVedaCheck {
public:
    using ZIzeDavudaVedaCheck::ZIzeDavudaVedaCheck;
    AnsiString ClassName() const override { return "TCapitalCheck"; }
    AnsiString Correct(int ACol, int ARow, const AnsiString& S) override;
};

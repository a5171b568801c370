#pragma once
// A scripted automation service: each program it knows (by ProgID) opens any file as one
// sheet given by the test; every other ProgID is refused as the platform refuses it. It
// records the ProgIDs asked for and the member calls made, so a test sees the order.
#include <map>
#include <memory>
#include <vector>

#include "platform/system/ComObj.h"

namespace zvtest {

class TScriptedSpreadsheets : public IAutomationService {
public:
    struct TProgram {
        // The used range, row by row (every row as wide as the first).
        std::vector<std::vector<Variant>> Sheet;
        // The member whose call raises (e.g. "Open", "Cells"); empty: none does.
        AnsiString FailAt;
    };
    TScriptedSpreadsheets();
    ~TScriptedSpreadsheets() override;
    Variant CreateOleObject(const AnsiString& progId) override;

    std::map<AnsiString, TProgram> Programs;  // by lower-cased ProgID
    std::vector<AnsiString> Asked;            // every ProgID asked for, in order
    // "progid: Member(args)" for the calls of interest (Open, Close, Quit), in order.
    std::vector<AnsiString> Calls;

private:
    IAutomationService* previous_;
};

}  // namespace zvtest

#pragma once
// A scripted automation service: each program it knows (by ProgID) opens a file as the sheet
// the test gave for it; every other ProgID is refused as the platform refuses it. It
// records the ProgIDs asked for and the member calls made, so a test sees the order.
#include <map>
#include <memory>
#include <vector>

#include "platform/system/ComObj.h"

namespace zvtest {

class TScriptedSpreadsheets : public IAutomationService {
public:
    struct TProgram {
        // The used range, row by row (every row as wide as the first), of any file opened.
        std::vector<std::vector<Variant>> Sheet;
        // The member whose call raises (e.g. "Open", "Cells"); empty: none does.
        AnsiString FailAt;
        // The used range of a file by the name Open gets; it takes the place of Sheet.
        std::map<AnsiString, std::vector<std::vector<Variant>>> Files;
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

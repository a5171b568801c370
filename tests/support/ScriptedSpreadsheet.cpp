/*
 * Answers each known ProgID with a tree of late-bound objects whose members are closures:
 * application, workbooks, active workbook, sheet and cells. The objects of one CreateOleObject
 * call share a pointer to the current sheet, which Open switches and which UsedRange and Cells
 * follow at the time they are called. They also point into their entry of Programs and log through
 * the service, so both must outlive them.
 */
#include "tests/support/ScriptedSpreadsheet.h"

#include <functional>

namespace zvtest {
namespace {

// An object whose members are functions of their arguments, matched without regard to case.
class TMembers : public IOleObject {
public:
    using TMember = std::function<Variant(const std::vector<Variant>&)>;
    TMembers(const AnsiString* failAt) : failAt_(failAt) {}
    void Add(const AnsiString& name, TMember m) { members_[LowerCase(name)] = std::move(m); }
    Variant Invoke(const AnsiString& name, TCallKind, const std::vector<Variant>& args) override {
        // Read through the pointer at each call, so a test may change FailAt after the object was
        // made. It comes before the lookup, so it also fails a name that no member has.
        if (SameText(name, *failAt_)) throw EOleSysError("Scripted failure of " + name, 0x80020009u);
        auto it = members_.find(LowerCase(name));
        if (it == members_.end()) throw EOleSysError("Unknown name", 0x80020006u);
        return it->second(args);
    }

private:
    const AnsiString* failAt_;
    std::map<AnsiString, TMember> members_;
};

AnsiString ArgText(const std::vector<Variant>& args) {
    AnsiString s;
    for (const auto& a : args) s += (s.empty() ? "" : ",") + a.AsString();
    return s;
}

}  // namespace

TScriptedSpreadsheets::TScriptedSpreadsheets() : previous_(SetAutomationService(this)) {}
TScriptedSpreadsheets::~TScriptedSpreadsheets() { SetAutomationService(previous_); }

Variant TScriptedSpreadsheets::CreateOleObject(const AnsiString& progId) {
    // Recorded before the lookup, so a refused ProgID shows in Asked as well.
    Asked.push_back(progId);
    auto it = Programs.find(LowerCase(progId));
    if (it == Programs.end()) throw EOleSysError(InvalidClassString, CO_E_CLASSSTRING);
    TProgram& p = it->second;
    if (SameText(p.FailAt, "CreateOleObject")) throw EOleSysError("Scripted failure", 0x80080005u);
    const AnsiString id = progId;
    auto log = [this, id](const AnsiString& what) { Calls.push_back(id + ": " + what); };
    // A map keeps its entries in place, so this pointer holds while other programs are added, but
    // not once this one is erased.
    const AnsiString* failAt = &p.FailAt;
    // The sheet of the file opened last.
    auto opened = std::make_shared<const std::vector<std::vector<Variant>>*>(&p.Sheet);
    auto make = [failAt] { return std::make_shared<TMembers>(failAt); };

    auto count = [make](int n) {
        auto o = make();
        o->Add("Count", [n](auto&) { return Variant(n); });
        return Variant(std::shared_ptr<IOleObject>(o));
    };
    auto used = make();
    used->Add("Rows", [count, opened](auto&) { return count(int((*opened)->size())); });
    used->Add("Columns", [count, opened](auto&) {
        // The first row gives the width; a sheet without rows counts 0 columns instead of reading
        // a row that is not there.
        return count((*opened)->empty() ? 0 : int((**opened)[0].size()));
    });
    auto ws = make();
    ws->Add("UsedRange", [used](auto&) { return Variant(std::shared_ptr<IOleObject>(used)); });
    ws->Add("Cells", [make, opened](const std::vector<Variant>& a) {
        const auto* sheet = *opened;
        // Cells counts from 1, so Cells(1, 1) is [0][0]. A place outside the sheet, or past the
        // end of a short row, gives a default Variant and raises nothing.
        const int r = a.at(0).AsInteger() - 1, c = a.at(1).AsInteger() - 1;
        Variant v;
        if (r >= 0 && r < int(sheet->size()) && c >= 0 && c < int((*sheet)[r].size())) v = (*sheet)[r][c];
        auto cell = make();
        cell->Add("Value", [v](auto&) { return v; });
        return Variant(std::shared_ptr<IOleObject>(cell));
    });
    auto wb = make();
    wb->Add("ActiveSheet", [ws](auto&) { return Variant(std::shared_ptr<IOleObject>(ws)); });
    wb->Add("Close", [log](const std::vector<Variant>& a) { log("Close(" + ArgText(a) + ")"); return Variant(); });
    auto books = make();
    books->Add("Open", [log, opened, &p](const std::vector<Variant>& a) {
        log("Open(" + ArgText(a) + ")");
        auto f = p.Files.find(a.at(0).AsString());
        *opened = f == p.Files.end() ? &p.Sheet : &f->second;
        return Variant();
    });
    auto app = make();
    app->Add("WorkBooks", [books](auto&) { return Variant(std::shared_ptr<IOleObject>(books)); });
    app->Add("ActiveWorkBook", [wb](auto&) { return Variant(std::shared_ptr<IOleObject>(wb)); });
    app->Add("Quit", [log](auto&) { log("Quit()"); return Variant(); });
    return Variant(std::shared_ptr<IOleObject>(app));
}

}  // namespace zvtest

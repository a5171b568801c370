#pragma once
// The local SQL subset the forms send, over one dBase table:
//   SELECT * | col, ... FROM table [alias] [WHERE cond] [ORDER BY col [ASC|DESC], ...] [;]
//   UPDATE table [alias] SET col = value, ... [WHERE cond] [;]
// The table is "name.dbf", 'name.dbf', name.dbf or name (".dbf" added). Conditions combine
// comparisons (= <> != < > <= >=), LIKE with % and _, IS [NOT] NULL, AND, OR, NOT and
// parentheses over columns (optionally qualified by the table or its alias), literals and
// :parameters. Dataset filters use the same condition syntax. Names of tables, columns and
// keywords match without regard to case; text compares byte for byte.
//
// Blank numeric, date and logical fields are null. The literal '' tests for blank: a field
// equals '' exactly when it is blank. Any other comparison with null is unknown and fails.
// A numeric field compared with a text literal compares numbers; a literal that is no number
// is a type mismatch.
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DB.h"

namespace localsql {

struct TValue {
    enum TKind { Null, Number, Text, Bool, Date };
    TKind Kind = Null;
    double Num = 0;
    AnsiString Str;
};

struct TOperand {
    enum TKind { Field, Constant, Param };
    TKind Kind = Constant;
    AnsiString Qualifier;  // Field
    AnsiString Name;       // Field or Param
    TValue Value;          // Constant (and a Param once bound)
    int FieldIndex = -1;   // Field, once bound
};

struct TExpr {
    enum TOp { And, Or, Not, Compare, Like, IsNull };
    enum TCmp { Eq, Ne, Lt, Gt, Le, Ge };
    TOp Op = Compare;
    TCmp Cmp = Eq;
    bool Negated = false;  // NOT LIKE, IS NOT NULL
    std::unique_ptr<TExpr> Left, Right;
    TOperand A, B;
};

struct TColumnRef {
    AnsiString Qualifier;
    AnsiString Name;
    int FieldIndex = -1;
};

struct TStatement {
    enum TKind { Select, Update };
    TKind Kind = Select;
    AnsiString Text;       // the statement on one line, for messages
    AnsiString TableName;  // with its extension
    AnsiString Alias;
    bool AllColumns = false;
    std::vector<TColumnRef> Columns;
    std::unique_ptr<TExpr> Where;
    std::vector<std::pair<TColumnRef, bool>> OrderBy;  // column, descending
    std::vector<std::pair<TColumnRef, TOperand>> Assignments;
};

// Raises EDatabaseError quoting the statement when it is outside the subset.
TStatement Parse(const AnsiString& sql);
// A filter condition; raises EDatabaseError quoting it.
std::unique_ptr<TExpr> ParseCondition(const AnsiString& text);
// The parameter names of a statement (":name" outside quotes), each once, in order.
std::vector<AnsiString> ParamNames(const AnsiString& sql);

// A parameter's value, or nullptr when the statement names a parameter that has none.
using TParamLookup = std::function<const TDBValue*(const AnsiString& name)>;

// A condition bound to a record layout: field names resolved, literals converted.
class TCondition {
public:
    // table: the statement's table and alias for qualified names (nullptr: no qualifiers
    // allowed, as in filters). context is quoted in error messages.
    TCondition(const TExpr& expr, const std::vector<TDbfFieldDef>& fields, const TStatement* table,
               const TParamLookup& params, bool caseInsensitive, const AnsiString& context);
    ~TCondition();
    bool Matches(const char* record) const;
    struct Node;

private:
    std::unique_ptr<Node> root_;
    const std::vector<TDbfFieldDef>* fields_;
    bool caseInsensitive_;
};

// Runs a SELECT on the table's records that are not deleted; the result is a store of the
// selected columns in the requested order.
std::shared_ptr<TMemoryStore> RunSelect(TStatement& st, TRecordStore& table,
                                        const TParamLookup& params);
// Runs an UPDATE, writing only the assigned fields of each matching record; returns the
// number of records changed.
int RunUpdate(TStatement& st, TRecordStore& table, const TParamLookup& params);

// LIKE matching on CP949 text: % any run of characters, _ one character.
bool LikeMatch(const AnsiString& text, const AnsiString& pattern, bool caseInsensitive);

}  // namespace localsql

/*
 * Runs a small SQL dialect, one-table SELECT and UPDATE, over a record store, and evaluates
 * stand-alone filter conditions. Text becomes tokens, then a statement holding expression trees.
 * Binding turns column names into field indexes and parameters into values, giving a tree that is
 * evaluated against raw record bytes. SELECT and UPDATE both collect the matching record indexes
 * first; SELECT then sorts and copies the chosen fields into a memory store, while UPDATE writes
 * changed fields back. Syntax and binding errors are raised as EDatabaseError before a record is
 * written. Logic is three-valued, and a record counts as matching only when the result is true.
 */
#include "platform/db/LocalSql.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace localsql {
namespace {

// ---- Tokens -------------------------------------------------------------------------------
struct TToken {
    // End comes first and is the default Kind, so a plain TToken{} serves as the terminator that
    // closes a token list.
    enum TKind { End, Ident, QuotedIdent, String, Number, Param, Symbol };
    TKind Kind = End;
    AnsiString Text;
};

// Bytes from 0x80 up count as letters, so names in Korean need no quotes.
bool IsIdentStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsIdentChar(unsigned char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$';
}

// Makes a statement fit on one line of a message. A CR, LF or tab becomes one blank, dropped when
// a blank already precedes it, so "A\r\nB" gives "A B". Runs of ordinary blanks stay as they are.
// The result is for display and naming; parsing works on the untouched text.
AnsiString OneLine(const AnsiString& s) {
    AnsiString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return Trim(out);
}

// Splits the text into tokens in one pass. It keeps a reference to the text, so the string handed
// to the constructor must outlive the lexer; the parser's later error messages quote it through
// this object too.
class TLexer {
public:
    TLexer(const AnsiString& text, const AnsiString& context) : s_(text), context_(context) {}

    [[noreturn]] void Fail(const AnsiString& detail) const {
        throw EDatabaseError(Format("Invalid %s (%s): %s", context_, detail, OneLine(s_)));
    }
    // For statements that may be huge: only their start is quoted.
    [[noreturn]] void FailQuotingStart(const AnsiString& detail) const {
        // The cut goes through CutToWidth rather than substr so that a double-byte character is
        // not split in the message.
        const std::size_t kQuoted = 60;
        AnsiString start = OneLine(cp949::CutToWidth(s_, kQuoted));
        if (s_.size() > kQuoted) start += "...";
        throw EDatabaseError(Format("Invalid %s (%s): %s", context_, detail, start));
    }

    // Returns the tokens with an End token at the back, so the list is not empty even for blank
    // text. Control characters are skipped like blanks, a NUL included, which also keeps a NUL
    // away from the strchr test below.
    std::vector<TToken> Run() {
        std::vector<TToken> out;
        std::size_t i = 0;
        const std::size_t n = s_.size();
        while (true) {
            while (i < n && (Byte(s_[i]) <= ' ')) ++i;
            if (i >= n) break;
            unsigned char c = Byte(s_[i]);
            TToken t;
            if (c == '\'' || c == '"') {
                // Single quotes make a text value, double quotes a name. A quoted name is exempt
                // from the reserved-word checks, which is how a column called ORDER can be used.
                t.Kind = c == '\'' ? TToken::String : TToken::QuotedIdent;
                std::size_t j = i + 1;
                while (true) {
                    if (j >= n) Fail("unterminated quoted text");
                    if (Byte(s_[j]) == c) {
                        // A doubled quote stands for one quote inside the text: 'it''s' yields
                        // it's. The test looks at the next byte before deciding that the text has
                        // ended.
                        if (j + 1 < n && Byte(s_[j + 1]) == c) {
                            t.Text += char(c);
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    // A double-byte character may have a quote as its second byte.
                    if (cp949::CharLength(s_, j) == 2) {
                        t.Text += s_[j];
                        t.Text += s_[j + 1];
                        j += 2;
                        continue;
                    }
                    t.Text += s_[j++];
                }
                i = j + 1;
            } else if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < n && Byte(s_[i + 1]) >= '0' && Byte(s_[i + 1]) <= '9')) {
                // Digits and dots are gathered loosely, so "1.2.3" is one token here and its
                // validity is decided by DecodeNumber when the parser reads it as an operand. A
                // sign is not part of the token; the parser joins it.
                std::size_t j = i;
                while (j < n && ((s_[j] >= '0' && s_[j] <= '9') || s_[j] == '.')) ++j;
                t.Kind = TToken::Number;
                t.Text = s_.substr(i, j - i);
                // Catches "12abc" and also "1e5": without this they would split into a number and
                // a name, and the name could be taken for something else, such as an alias.
                if (j < n && IsIdentStart(Byte(s_[j]))) Fail("unexpected text after number '" + t.Text + "'");
                i = j;
            } else if (c == ':' && i + 1 < n && IsIdentStart(Byte(s_[i + 1]))) {
                std::size_t j = i + 1;
                while (j < n && IsIdentChar(Byte(s_[j]))) ++j;
                t.Kind = TToken::Param;
                t.Text = s_.substr(i + 1, j - i - 1);
                i = j;
            } else if (IsIdentStart(c)) {
                std::size_t j = i;
                while (j < n && IsIdentChar(Byte(s_[j]))) {
                    // Steps over the second byte of a double-byte character together with the
                    // first, so the name cannot end in the middle of a character.
                    if (cp949::CharLength(s_, j) == 2) ++j;
                    ++j;
                }
                t.Kind = TToken::Ident;
                t.Text = s_.substr(i, j - i);
                i = j;
            } else {
                t.Kind = TToken::Symbol;
                if (i + 1 < n) {
                    AnsiString two = s_.substr(i, 2);
                    if (two == "<>" || two == "!=" || two == "<=" || two == ">=") {
                        // Both spellings of "not equal" leave as "<>", so the parser has one form
                        // to test.
                        t.Text = two == "!=" ? "<>" : two;
                        i += 2;
                        out.push_back(t);
                        continue;
                    }
                }
                if (!std::strchr("=<>(),;.*-+", char(c))) Fail(Format("unexpected character '%s'", AnsiString(1, char(c))));
                t.Text = AnsiString(1, char(c));
                ++i;
            }
            out.push_back(std::move(t));
        }
        out.push_back(TToken{});
        return out;
    }

private:
    // A reference, not a copy: see the lifetime rule on the class.
    const AnsiString& s_;
    AnsiString context_;
};

// ---- Parser -------------------------------------------------------------------------------
const char* const kReserved[] = {"SELECT", "FROM", "WHERE", "ORDER", "BY", "AND", "OR", "NOT",
                                 "LIKE", "UPDATE", "SET", "ASC", "DESC", "IS", "NULL", "AS",
                                 "GROUP", "HAVING", "JOIN", "INNER", "LEFT", "RIGHT", "ON",
                                 "UNION", "INSERT", "DELETE", "INTO", "VALUES", "DISTINCT"};

// The list also holds words whose clauses are refused, such as LEFT and GROUP. In "FROM a LEFT
// JOIN b" LEFT would otherwise be read as the alias of a, and the message about querying one table
// would not be reached.
bool IsReserved(const AnsiString& s) {
    for (const char* k : kReserved)
        if (SameText(s, k)) return true;
    return false;
}

// Recursive descent over the token list, with one method per precedence level. The constructor
// runs the lexer, so a malformed token raises before parsing starts. Errors are thrown on first
// sight; a parser that has thrown is not meant to be resumed.
class TParser {
public:
    TParser(const AnsiString& text, const AnsiString& context)
        : text_(text), lexer_(text, context) {
        toks_ = lexer_.Run();
    }

    [[noreturn]] void Fail(const AnsiString& detail) const { lexer_.Fail(detail); }

    // Looking past the end gives the End token again, so callers can look ahead without checking
    // how many tokens remain.
    const TToken& Peek(int ahead = 0) const {
        std::size_t i = std::min(pos_ + std::size_t(ahead), toks_.size() - 1);
        return toks_[i];
    }
    // Returns a copy and stays put on the End token, so repeated calls at the end keep returning
    // End instead of running off the list.
    TToken Take() {
        TToken t = Peek();
        if (pos_ < toks_.size() - 1) ++pos_;
        return t;
    }
    // Matches unquoted words alone: "FROM" in double quotes is a name and does not pass.
    bool IsKeyword(const char* kw, int ahead = 0) const {
        const TToken& t = Peek(ahead);
        return t.Kind == TToken::Ident && SameText(t.Text, kw);
    }
    bool IsSymbol(const char* s, int ahead = 0) const {
        const TToken& t = Peek(ahead);
        return t.Kind == TToken::Symbol && t.Text == s;
    }
    bool AcceptKeyword(const char* kw) {
        if (!IsKeyword(kw)) return false;
        Take();
        return true;
    }
    bool AcceptSymbol(const char* s) {
        if (!IsSymbol(s)) return false;
        Take();
        return true;
    }
    void ExpectKeyword(const char* kw) {
        if (!AcceptKeyword(kw)) Fail(Format("%s expected%s", AnsiString(kw), Found()));
    }
    // The tail of an "expected" message, built from the token at the current position, so it has
    // to be called before that token is taken.
    AnsiString Found() const {
        const TToken& t = Peek();
        if (t.Kind == TToken::End) return " at the end";
        return Format(" but found '%s'", t.Text);
    }
    // One closing semicolon is allowed. Anything after it, such as a second statement, is refused.
    void ExpectEnd() {
        AcceptSymbol(";");
        if (Peek().Kind != TToken::End) Fail(Format("unexpected '%s'", Peek().Text));
    }

    // Parses a whole statement. Constructs that are recognised but not supported get their own
    // message in place of a general syntax error. Columns stay as names here; their field indexes
    // are filled in when the statement is run against a table.
    TStatement Statement() {
        TStatement st;
        st.Text = OneLine(text_);
        if (AcceptKeyword("SELECT")) {
            st.Kind = TStatement::Select;
            if (IsKeyword("DISTINCT")) Fail("DISTINCT is not supported");
            if (AcceptSymbol("*")) {
                st.AllColumns = true;
            } else {
                do {
                    st.Columns.push_back(Column());
                    if (AcceptKeyword("AS")) Fail("column aliases are not supported");
                } while (AcceptSymbol(","));
            }
            ExpectKeyword("FROM");
            Table(st);
            if (AcceptSymbol(",") || IsKeyword("JOIN") || IsKeyword("INNER") || IsKeyword("LEFT"))
                Fail("only one table can be queried");
            if (AcceptKeyword("WHERE")) st.Where = Condition();
            if (IsKeyword("GROUP") || IsKeyword("HAVING")) Fail("GROUP BY is not supported");
            if (AcceptKeyword("ORDER")) {
                ExpectKeyword("BY");
                do {
                    TColumnRef c = Column();
                    bool desc = false;
                    if (AcceptKeyword("DESC")) desc = true;
                    else AcceptKeyword("ASC");
                    st.OrderBy.emplace_back(c, desc);
                } while (AcceptSymbol(","));
            }
            ExpectEnd();
        } else if (AcceptKeyword("UPDATE")) {
            st.Kind = TStatement::Update;
            Table(st);
            ExpectKeyword("SET");
            do {
                TColumnRef c = Column();
                if (!AcceptSymbol("=")) Fail("'=' expected" + Found());
                TOperand v = Operand();
                // With other columns ruled out, an assigned value is the same for each record,
                // which lets RunUpdate encode it once before it looks at the rows.
                if (v.Kind == TOperand::Field) Fail("a column cannot be assigned another column");
                st.Assignments.emplace_back(c, v);
            } while (AcceptSymbol(","));
            if (AcceptKeyword("WHERE")) st.Where = Condition();
            ExpectEnd();
        } else {
            const TToken& t = Peek();
            Fail(t.Kind == TToken::End ? AnsiString("empty statement")
                                       : Format("only SELECT and UPDATE are supported, not '%s'", t.Text));
        }
        return st;
    }

    // For filters. Unlike ExpectEnd it accepts no trailing semicolon.
    std::unique_ptr<TExpr> ConditionOnly() {
        auto e = Condition();
        if (Peek().Kind != TToken::End) Fail(Format("unexpected '%s'", Peek().Text));
        return e;
    }

private:
    // Reads NAME or QUALIFIER.NAME. The first word must not be reserved unless it is quoted. After
    // a dot the reserved check is dropped, as nothing but a name can stand there.
    TColumnRef Column() {
        TToken t = Take();
        if (t.Kind != TToken::Ident && t.Kind != TToken::QuotedIdent)
            Fail(t.Kind == TToken::End ? AnsiString("column name expected at the end")
                                       : Format("column name expected but found '%s'", t.Text));
        if (t.Kind == TToken::Ident && IsReserved(t.Text))
            Fail(Format("column name expected but found '%s'", t.Text));
        TColumnRef c;
        if (AcceptSymbol(".")) {
            TToken n = Take();
            if (n.Kind != TToken::Ident && n.Kind != TToken::QuotedIdent)
                Fail("column name expected after '" + t.Text + ".'");
            c.Qualifier = t.Text;
            c.Name = n.Text;
        } else {
            c.Name = t.Text;
        }
        return c;
    }

    // The table may be a quoted path, a bare word or word.ext, followed by an optional alias with
    // or without AS. The alias must not be a reserved word, which is what keeps WHERE in "FROM sub
    // WHERE ..." from being taken as one.
    void Table(TStatement& st) {
        TToken t = Take();
        AnsiString name;
        if (t.Kind == TToken::String || t.Kind == TToken::QuotedIdent) {
            name = t.Text;
        } else if (t.Kind == TToken::Ident && !IsReserved(t.Text)) {
            name = t.Text;
            // A bare file name: subname.dbf
            if (IsSymbol(".") && Peek(1).Kind == TToken::Ident) {
                Take();
                name += "." + Take().Text;
            }
        } else {
            Fail("table name expected" + (t.Kind == TToken::End ? AnsiString(" at the end")
                                                                : Format(" but found '%s'", t.Text)));
        }
        if (name.empty()) Fail("empty table name");
        // The extension is looked for in the file part alone, so a dot in a folder name does not
        // count: "sub" becomes "sub.dbf", while "sub.dbf" stays as it is.
        AnsiString file = ExtractFileName(name);
        if (file.find('.') == AnsiString::npos) name += ".dbf";
        st.TableName = name;
        AcceptKeyword("AS");
        if (Peek().Kind == TToken::Ident && !IsReserved(Peek().Text)) st.Alias = Take().Text;
    }

    std::unique_ptr<TExpr> Condition() { return OrExpr(); }

    // The parser, the binding and the evaluation recurse once per level of a condition's
    // tree; deep or long conditions are refused before they can run the stack out.
    static constexpr int kMaxNesting = 200;     // parentheses and NOTs open at once
    // Chains need their own limit because they do not nest while being parsed: "a AND b AND c" is
    // read by a loop, yet it builds a tree one level deeper on the left for each operator, and
    // binding and evaluation descend that tree recursively.
    static constexpr int kMaxOperators = 1000;  // AND, OR and NOT in one statement
    // Holds one nesting level for as long as it lives, so the count falls again on each return
    // path. Parentheses side by side therefore do not add up; those open at the same time do.
    struct TNestingScope {
        TParser& P;
        explicit TNestingScope(TParser& p) : P(p) {
            if (++P.nesting_ > kMaxNesting)
                P.lexer_.FailQuotingStart(Format("conditions nested more than %d deep", kMaxNesting));
        }
        ~TNestingScope() { --P.nesting_; }
    };
    // The count is not reduced again, so it covers the whole statement.
    void CountOperator() {
        if (++operators_ > kMaxOperators)
            lexer_.FailQuotingStart(Format("more than %d AND, OR and NOT operators", kMaxOperators));
    }

    // OR binds loosest, then AND, then NOT. "a OR b AND NOT c" becomes Or(a, And(b, Not(c))).
    // Operators of one level group to the left: "a OR b OR c" becomes Or(Or(a, b), c).
    std::unique_ptr<TExpr> OrExpr() {
        auto l = AndExpr();
        while (AcceptKeyword("OR")) {
            CountOperator();
            auto e = std::make_unique<TExpr>();
            e->Op = TExpr::Or;
            e->Left = std::move(l);
            e->Right = AndExpr();
            l = std::move(e);
        }
        return l;
    }

    std::unique_ptr<TExpr> AndExpr() {
        auto l = NotExpr();
        while (AcceptKeyword("AND")) {
            CountOperator();
            auto e = std::make_unique<TExpr>();
            e->Op = TExpr::And;
            e->Left = std::move(l);
            e->Right = NotExpr();
            l = std::move(e);
        }
        return l;
    }

    // NOT covers the comparison that follows it: "NOT A = 1" is Not(A = 1). It recurses into
    // itself, so "NOT NOT x" is accepted, and each NOT takes a nesting level as a parenthesis
    // does.
    std::unique_ptr<TExpr> NotExpr() {
        if (AcceptKeyword("NOT")) {
            CountOperator();
            TNestingScope nested(*this);
            auto e = std::make_unique<TExpr>();
            e->Op = TExpr::Not;
            e->Left = NotExpr();
            return e;
        }
        return Predicate();
    }

    // A parenthesis opens a nested condition unless what follows is an operand only.
    std::unique_ptr<TExpr> Predicate() {
        if (IsSymbol("(")) {
            Take();
            TNestingScope nested(*this);
            auto e = Condition();
            if (!AcceptSymbol(")")) Fail("')' expected" + Found());
            return e;
        }
        auto e = std::make_unique<TExpr>();
        e->A = Operand();
        if (AcceptKeyword("IS")) {
            e->Op = TExpr::IsNull;
            // AcceptKeyword both consumes the NOT and reports it, so one call handles IS NULL and
            // IS NOT NULL.
            e->Negated = AcceptKeyword("NOT");
            ExpectKeyword("NULL");
            return e;
        }
        bool notLike = false;
        // Looks two tokens ahead before consuming NOT, so a NOT that does not introduce LIKE is
        // left in place and reported as an unexpected token.
        if (IsKeyword("NOT") && IsKeyword("LIKE", 1)) {
            Take();
            notLike = true;
        }
        if (AcceptKeyword("LIKE")) {
            e->Op = TExpr::Like;
            e->Negated = notLike;
            e->B = Operand();
            return e;
        }
        const TToken& t = Peek();
        if (t.Kind != TToken::Symbol) Fail("comparison expected" + Found());
        e->Op = TExpr::Compare;
        if (t.Text == "=") e->Cmp = TExpr::Eq;
        else if (t.Text == "<>") e->Cmp = TExpr::Ne;
        else if (t.Text == "<") e->Cmp = TExpr::Lt;
        else if (t.Text == ">") e->Cmp = TExpr::Gt;
        else if (t.Text == "<=") e->Cmp = TExpr::Le;
        else if (t.Text == ">=") e->Cmp = TExpr::Ge;
        else Fail("comparison expected" + Found());
        Take();
        e->B = Operand();
        return e;
    }

    // Reads one value: text, a number with an optional sign, a parameter, NULL or a column. There
    // is no arithmetic, so in "A - 5" the minus is reported where a comparison was expected.
    TOperand Operand() {
        TToken t = Take();
        TOperand o;
        switch (t.Kind) {
        case TToken::String:
            o.Kind = TOperand::Constant;
            o.Value.Kind = TValue::Text;
            o.Value.Str = t.Text;
            return o;
        case TToken::Number:
            o.Kind = TOperand::Constant;
            o.Value.Kind = TValue::Number;
            if (!TryNumber(t.Text, o.Value.Num)) Fail("bad number '" + t.Text + "'");
            return o;
        case TToken::Param:
            o.Kind = TOperand::Param;
            o.Name = t.Text;
            return o;
        case TToken::Symbol:
            if ((t.Text == "-" || t.Text == "+") && Peek().Kind == TToken::Number) {
                TToken n = Take();
                o.Kind = TOperand::Constant;
                o.Value.Kind = TValue::Number;
                if (!TryNumber(n.Text, o.Value.Num)) Fail("bad number '" + n.Text + "'");
                if (t.Text == "-") o.Value.Num = -o.Value.Num;
                return o;
            }
            break;
        case TToken::Ident:
            // An unquoted NULL is a constant whose Value keeps its default, the null value. In
            // double quotes it would be a column name.
            if (SameText(t.Text, "NULL")) {
                o.Kind = TOperand::Constant;
                return o;
            }
            if (IsReserved(t.Text)) break;
            [[fallthrough]];
        case TToken::QuotedIdent:
            o.Kind = TOperand::Field;
            if (AcceptSymbol(".")) {
                TToken n = Take();
                if (n.Kind != TToken::Ident && n.Kind != TToken::QuotedIdent)
                    Fail("column name expected after '" + t.Text + ".'");
                o.Qualifier = t.Text;
                o.Name = n.Text;
            } else {
                o.Name = t.Text;
            }
            return o;
        default:
            break;
        }
        Fail(t.Kind == TToken::End ? AnsiString("value expected at the end")
                                   : Format("value expected but found '%s'", t.Text));
    }

    static bool TryNumber(const AnsiString& s, double& out) {
        return dbf::DecodeNumber(s.data(), int(s.size()), out);
    }

    AnsiString text_;
    TLexer lexer_;
    std::vector<TToken> toks_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    int operators_ = 0;
};

// ---- Values -------------------------------------------------------------------------------
AnsiString NumberText(double v) {
    char buf[64];
    if (std::fabs(v) < 1e15 && v == std::floor(v))
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Text in the form the table stores it: dates as YYYYMMDD, logicals as T or F, null as "". LIKE
// matches against this text, so a date column can be tested with a pattern of leading year digits,
// and UPDATE passes it to EncodeFromText, where "" makes the field blank.
AnsiString ValueText(const TValue& v) {
    switch (v.Kind) {
    case TValue::Text: return v.Str;
    case TValue::Number: return NumberText(v.Num);
    case TValue::Bool: return v.Num != 0 ? "T" : "F";
    case TValue::Date: {
        Word y, m, d;
        DecodeDate(TDateTime(v.Num), y, m, d);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04u%02u%02u", unsigned(y), unsigned(m), unsigned(d));
        return buf;
    }
    default: return AnsiString();
    }
}

// Accepts eight digits (YYYYMMDD), ten characters with the year first and the same separator
// twice, or whatever TryStrToDate takes. The fixed forms are decided here: eight digits that make
// no real date return false without trying the last way. On false, out is left alone.
bool TextToDate(const AnsiString& text, double& out) {
    AnsiString t = Trim(text);
    TDateTime d;
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (!TryEncodeDate(std::atoi(t.substr(0, 4).c_str()), std::atoi(t.substr(4, 2).c_str()),
                           std::atoi(t.substr(6, 2).c_str()), d))
            return false;
        out = d.Val;
        return true;
    }
    if (t.size() == 10 && (t[4] == '-' || t[4] == '/' || t[4] == '.') && t[7] == t[4]) {
        if (!TryEncodeDate(std::atoi(t.substr(0, 4).c_str()), std::atoi(t.substr(5, 2).c_str()),
                           std::atoi(t.substr(8, 2).c_str()), d))
            return false;
        out = d.Val;
        return true;
    }
    if (TryStrToDate(t, d)) {
        out = d.Val;
        return true;
    }
    return false;
}

// Case and surrounding blanks do not matter. On false, out is left alone.
bool TextToBool(const AnsiString& text, double& out) {
    AnsiString t = UpperCase(Trim(text));
    if (t == "T" || t == "TRUE" || t == "Y" || t == "YES" || t == "1") out = 1;
    else if (t == "F" || t == "FALSE" || t == "N" || t == "NO" || t == "0") out = 0;
    else return false;
    return true;
}

// Converts text to the kind of the other side; false when it is no such value.
bool Coerce(const TValue& text, TValue::TKind kind, TValue& out) {
    // The kind is set before the conversion is known to succeed, so out must be ignored when the
    // result is false.
    out.Kind = kind;
    switch (kind) {
    case TValue::Number: return dbf::DecodeNumber(text.Str.data(), int(text.Str.size()), out.Num);
    case TValue::Date: return TextToDate(text.Str, out.Num);
    case TValue::Bool: return TextToBool(text.Str, out.Num);
    default: return false;
    }
}

// A null parameter returns the default TValue, which is the null value. Integers and floats share
// one Number kind, so comparisons need a single numeric path.
TValue FromDBValue(const TDBValue& v) {
    TValue out;
    switch (v.Kind()) {
    case TDBValue::vkNull: break;
    case TDBValue::vkInteger:
    case TDBValue::vkFloat:
        out.Kind = TValue::Number;
        out.Num = v.AsFloat();
        break;
    case TDBValue::vkString:
        out.Kind = TValue::Text;
        out.Str = v.AsString();
        break;
    case TDBValue::vkBoolean:
        out.Kind = TValue::Bool;
        out.Num = v.AsBoolean() ? 1 : 0;
        break;
    case TDBValue::vkDate:
        out.Kind = TValue::Date;
        out.Num = v.AsDateTime().Val;
        break;
    }
    return out;
}

// Decodes one field of a raw record. An N, D or L field that is blank or holds no valid value
// comes back as null. A C field comes back as text even when blank, then as "", so the code that
// tests for blanks has to handle both null and empty text.
TValue FieldValue(const TDbfFieldDef& f, const char* rec) {
    const char* p = rec + f.Offset;
    TValue v;
    switch (f.Type) {
    case 'C':
        v.Kind = TValue::Text;
        v.Str = dbf::DecodeText(p, f.Length);
        break;
    case 'N':
        if (dbf::DecodeNumber(p, f.Length, v.Num)) v.Kind = TValue::Number;
        break;
    case 'D':
        if (!dbf::IsBlank(p, f.Length) && TextToDate(AnsiString(p, std::size_t(f.Length)), v.Num))
            v.Kind = TValue::Date;
        break;
    case 'L':
        if (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y') {
            v.Kind = TValue::Bool;
            v.Num = 1;
        } else if (*p == 'F' || *p == 'f' || *p == 'N' || *p == 'n') {
            v.Kind = TValue::Bool;
            v.Num = 0;
        }
        break;
    }
    return v;
}

AnsiString TrimTrailingBlanks(const AnsiString& s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

// Compares bytes after dropping trailing blanks, so "AB  " equals "AB"; leading blanks do count.
// When one text starts with the other, the shorter sorts first: "AB" before "ABC". Returns -1, 0
// or 1.
int CompareText(const AnsiString& a, const AnsiString& b, bool ci) {
    AnsiString x = TrimTrailingBlanks(a), y = TrimTrailingBlanks(b);
    if (ci) {
        x = cp949::Upper(x);
        y = cp949::Upper(y);
    }
    int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// The third value is for comparisons with a blank or with something not convertible. It survives
// NOT: on a record whose N is blank, both "N > 5" and "NOT N > 5" are unknown, and neither selects
// the record.
enum TTri { kFalse, kTrue, kUnknown };

TTri Apply(int c, TExpr::TCmp cmp) {
    bool r = false;
    switch (cmp) {
    case TExpr::Eq: r = c == 0; break;
    case TExpr::Ne: r = c != 0; break;
    case TExpr::Lt: r = c < 0; break;
    case TExpr::Gt: r = c > 0; break;
    case TExpr::Le: r = c <= 0; break;
    case TExpr::Ge: r = c >= 0; break;
    }
    return r ? kTrue : kFalse;
}

// Compares two values under the blank rules, converting text to the other side's kind when the
// kinds differ. A C field holding "12.0" thus equals the number 12, while text that is no number
// gives unknown instead of an error.
TTri CompareValues(const TValue& a, const TValue& b, TExpr::TCmp cmp, bool ci) {
    const bool aEmpty = a.Kind == TValue::Text && a.Str.find_first_not_of(' ') == AnsiString::npos;
    const bool bEmpty = b.Kind == TValue::Text && b.Str.find_first_not_of(' ') == AnsiString::npos;
    if (aEmpty || bEmpty) {
        // '' against a blank (null) or non-text value is a test for blank.
        const TValue& other = aEmpty ? b : a;
        // With N blank, "N = ''" is true and "N <> ''" false; with N holding 12 it is the reverse.
        // Ordering against '' is unknown. This has to come before the null test and the conversion
        // below, which would answer unknown in both cases and make '' useless as a test for blank.
        if (other.Kind == TValue::Null) {
            if (cmp == TExpr::Eq) return kTrue;
            if (cmp == TExpr::Ne) return kFalse;
            return kUnknown;
        }
        if (other.Kind != TValue::Text) {
            if (cmp == TExpr::Eq) return kFalse;
            if (cmp == TExpr::Ne) return kTrue;
            return kUnknown;
        }
    }
    if (a.Kind == TValue::Null || b.Kind == TValue::Null) return kUnknown;
    if (a.Kind == TValue::Text && b.Kind == TValue::Text) return Apply(CompareText(a.Str, b.Str, ci), cmp);
    TValue x = a, y = b;
    if (x.Kind == TValue::Text && !Coerce(a, y.Kind, x)) return kUnknown;
    if (y.Kind == TValue::Text && !Coerce(b, x.Kind, y)) return kUnknown;
    // By now neither side is text or null, so Num carries the value of both, whether number, date
    // or logical.
    int c = x.Num < y.Num ? -1 : x.Num > y.Num ? 1 : 0;
    return Apply(c, cmp);
}

TTri Not(TTri t) {
    return t == kTrue ? kFalse : t == kFalse ? kTrue : kUnknown;
}

}  // namespace

// ---- LIKE ---------------------------------------------------------------------------------
bool LikeMatch(const AnsiString& text, const AnsiString& pattern, bool ci) {
    auto clen = [](const AnsiString& s, std::size_t i) { return cp949::CharLength(s, i); };
    // Folds ASCII letters only, and is applied to single-byte characters, so the bytes of a
    // double-byte character are compared as they are.
    auto fold = [ci](char c) -> char {
        return (ci && c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    };
    const std::size_t tn = text.size(), pn = pattern.size();
    std::size_t ti = 0, pi = 0;
    std::size_t starP = AnsiString::npos, starT = 0;
    while (ti < tn) {
        if (pi < pn && pattern[pi] == '%') {
            // Remembering the latest % is enough: whatever an earlier one could gain by growing,
            // the later one can absorb.
            starP = pi++;
            starT = ti;
            continue;
        }
        if (pi < pn && pattern[pi] == '_') {
            // Moves by a whole character, so one _ covers a double-byte character.
            ti += clen(text, ti);
            ++pi;
            continue;
        }
        if (pi < pn) {
            std::size_t pl = clen(pattern, pi), tl = clen(text, ti);
            bool same = pl == tl;
            for (std::size_t k = 0; same && k < pl; ++k)
                same = (pl == 1 ? fold(pattern[pi]) == fold(text[ti]) : pattern[pi + k] == text[ti + k]);
            if (same) {
                pi += pl;
                ti += tl;
                continue;
            }
        }
        // Nothing to go back to, so the mismatch is final. Otherwise the pattern resumes just
        // after the % and the text one character further than the last try.
        if (starP == AnsiString::npos) return false;
        pi = starP + 1;
        starT += clen(text, starT);
        ti = starT;
    }
    while (pi < pn && pattern[pi] == '%') ++pi;
    // The text is used up. What remains of the pattern may be % signs, which match nothing, and no
    // more: "AB" matches "AB%" but not "AB_".
    return pi == pn;
}

// ---- Parsing entry points -----------------------------------------------------------------
TStatement Parse(const AnsiString& sql) {
    TParser p(sql, "SQL statement");
    return p.Statement();
}

std::unique_ptr<TExpr> ParseCondition(const AnsiString& text) {
    TParser p(text, "filter expression");
    return p.ConditionOnly();
}

// Lists parameter names in order of first appearance, without parsing, so it also works on text
// that Parse would refuse. Names differing in case count as one and keep the first spelling: ":Id
// ... :ID" gives "Id". A colon before a digit, as in 12:30, starts no parameter.
std::vector<AnsiString> ParamNames(const AnsiString& sql) {
    std::vector<AnsiString> out;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        char c = sql[i];
        // Skips quoted text, where a colon is plain data. A doubled quote needs no special case:
        // the first closes the run and the second at once opens another. An unterminated quote
        // ends the scan.
        if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < n && sql[j] != c) {
                if (cp949::CharLength(sql, j) == 2) ++j;
                ++j;
            }
            i = j + 1;
            continue;
        }
        // The look at the previous byte keeps "::NAME" from being reported as a parameter.
        if (c == ':' && i + 1 < n && IsIdentStart(Byte(sql[i + 1])) && (i == 0 || sql[i - 1] != ':')) {
            std::size_t j = i + 1;
            while (j < n && IsIdentChar(Byte(sql[j]))) ++j;
            AnsiString name = sql.substr(i + 1, j - i - 1);
            bool seen = std::any_of(out.begin(), out.end(), [&](const AnsiString& s) { return SameText(s, name); });
            if (!seen) out.push_back(name);
            i = j;
            continue;
        }
        if (cp949::CharLength(sql, i) == 2) ++i;
        ++i;
    }
    return out;
}

// ---- Binding ------------------------------------------------------------------------------
namespace {

// Ties names to one table's fields and to parameter values. It holds references to the field list
// and the lookup and a pointer to the statement, so it must not outlive them. table may be null,
// as for a condition without a statement; a qualified column name is then refused.
class TBinder {
public:
    TBinder(const std::vector<TDbfFieldDef>& fields, const TStatement* table, const TParamLookup& params,
            AnsiString context)
        : fields_(fields), table_(table), params_(params), context_(std::move(context)) {}

    [[noreturn]] void Fail(const AnsiString& detail) const {
        // The detail goes first and the context after it: "Field 'X' not found: in SQL statement:
        // SELECT ...".
        throw EDatabaseError(Format("%s: %s", detail, context_));
    }

    // Returns the field's index or raises. For "FROM sub.dbf s" the qualifier may be s, sub or the
    // quoted "sub.dbf", in any letter case.
    int Column(const AnsiString& qualifier, const AnsiString& name) const {
        if (!qualifier.empty()) {
            bool ok = false;
            if (table_) {
                AnsiString file = ExtractFileName(table_->TableName);
                AnsiString base = ChangeFileExt(file, "");
                ok = SameText(qualifier, table_->Alias) || SameText(qualifier, base) ||
                     SameText(qualifier, file);
            }
            if (!ok) Fail(Format("Unknown table qualifier '%s'", qualifier));
        }
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (SameText(fields_[i].Name, name)) return int(i);
        Fail(Format("Field '%s' not found", name));
    }

    // Copies a parameter's value into the operand, so a bound condition does not see later changes
    // to the parameter. A parameter unknown to the lookup raises; one that is known but null is
    // accepted as null. Constants pass through unchanged.
    void Resolve(TOperand& o) const {
        if (o.Kind == TOperand::Field) {
            o.FieldIndex = Column(o.Qualifier, o.Name);
        } else if (o.Kind == TOperand::Param) {
            const TDBValue* v = params_ ? params_(o.Name) : nullptr;
            if (!v) Fail(Format("No value for parameter '%s'", o.Name));
            o.Value = FromDBValue(*v);
        }
    }

    // A literal beside a field takes the field's kind once, here, instead of per record.
    void Convert(const TOperand& field, TOperand& other) const {
        if (field.Kind != TOperand::Field || other.Kind == TOperand::Field) return;
        if (other.Value.Kind != TValue::Text) return;
        const TDbfFieldDef& f = fields_[std::size_t(field.FieldIndex)];
        if (f.Type == 'C') return;
        if (other.Value.Str.find_first_not_of(' ') == AnsiString::npos) return;  // '' tests for blank
        TValue::TKind kind = f.Type == 'N' ? TValue::Number : f.Type == 'D' ? TValue::Date : TValue::Bool;
        TValue converted;
        if (!Coerce(other.Value, kind, converted))
            Fail(Format("Type mismatch in expression: field '%s' compared with '%s'", f.Name, other.Value.Str));
        other.Value = converted;
    }

    const std::vector<TDbfFieldDef>& fields_;
    const TStatement* table_;
    const TParamLookup& params_;
    AnsiString context_;
};

}  // namespace

// The bound form of an expression: And and Or use L and R, Not uses L alone, and the rest use A
// and B (IsNull just A). Operands are copied in, so the source expression stays unbound and can be
// bound again with other parameters.
struct TCondition::Node {
    TExpr::TOp Op = TExpr::Compare;
    TExpr::TCmp Cmp = TExpr::Eq;
    bool Negated = false;
    std::unique_ptr<Node> L, R;
    TOperand A, B;
};

namespace {

std::unique_ptr<TCondition::Node> BindNode(const TExpr& e, const TBinder& b) {
    auto n = std::make_unique<TCondition::Node>();
    n->Op = e.Op;
    n->Cmp = e.Cmp;
    n->Negated = e.Negated;
    switch (e.Op) {
    case TExpr::And:
    case TExpr::Or:
        n->L = BindNode(*e.Left, b);
        n->R = BindNode(*e.Right, b);
        break;
    case TExpr::Not:
        n->L = BindNode(*e.Left, b);
        break;
    case TExpr::Compare:
        n->A = e.A;
        n->B = e.B;
        b.Resolve(n->A);
        b.Resolve(n->B);
        // Called both ways round because the literal may stand on either side, as in "5 < N". The
        // call whose first operand is not a field does nothing.
        b.Convert(n->A, n->B);
        b.Convert(n->B, n->A);
        break;
    // No conversion here: a pattern such as '12%' is not a number and must remain text.
    case TExpr::Like:
        n->A = e.A;
        n->B = e.B;
        b.Resolve(n->A);
        b.Resolve(n->B);
        break;
    case TExpr::IsNull:
        n->A = e.A;
        b.Resolve(n->A);
        break;
    }
    return n;
}

TValue OperandValue(const TOperand& o, const std::vector<TDbfFieldDef>& fields, const char* rec) {
    if (o.Kind == TOperand::Field) return FieldValue(fields[std::size_t(o.FieldIndex)], rec);
    return o.Value;
}

// Evaluates the bound tree for one record. AND and OR skip the right side once the left decides.
// An unknown side still loses to a deciding one: unknown AND false is false, unknown OR true is
// true; otherwise unknown carries through.
TTri Eval(const TCondition::Node& n, const std::vector<TDbfFieldDef>& fields, const char* rec, bool ci) {
    switch (n.Op) {
    case TExpr::And: {
        TTri l = Eval(*n.L, fields, rec, ci);
        if (l == kFalse) return kFalse;
        TTri r = Eval(*n.R, fields, rec, ci);
        if (r == kFalse) return kFalse;
        return (l == kTrue && r == kTrue) ? kTrue : kUnknown;
    }
    case TExpr::Or: {
        TTri l = Eval(*n.L, fields, rec, ci);
        if (l == kTrue) return kTrue;
        TTri r = Eval(*n.R, fields, rec, ci);
        if (r == kTrue) return kTrue;
        return (l == kFalse && r == kFalse) ? kFalse : kUnknown;
    }
    case TExpr::Not:
        return Not(Eval(*n.L, fields, rec, ci));
    case TExpr::Compare:
        return CompareValues(OperandValue(n.A, fields, rec), OperandValue(n.B, fields, rec), n.Cmp, ci);
    case TExpr::Like: {
        TValue a = OperandValue(n.A, fields, rec);
        TValue p = OperandValue(n.B, fields, rec);
        if (a.Kind == TValue::Null || p.Kind == TValue::Null) return kUnknown;
        // Trailing blanks are dropped from the value, so field padding does not matter, but kept
        // in the pattern, where they count: 'AB ' does not match AB.
        bool m = LikeMatch(TrimTrailingBlanks(ValueText(a)), ValueText(p), ci);
        return (m != n.Negated) ? kTrue : kFalse;
    }
    case TExpr::IsNull: {
        TValue a = OperandValue(n.A, fields, rec);
        // A blank C field is empty text rather than null, so both forms count as NULL here. The
        // outcome is true or false, not unknown.
        bool blank = a.Kind == TValue::Null || (a.Kind == TValue::Text && a.Str.empty());
        return (blank != n.Negated) ? kTrue : kFalse;
    }
    }
    return kUnknown;
}

}  // namespace

// Binds once so that Matches can run per record without looking up names. The field list is kept
// by address and must outlive the condition; the statement, parameters and context are needed
// during construction alone.
TCondition::TCondition(const TExpr& expr, const std::vector<TDbfFieldDef>& fields, const TStatement* table,
                       const TParamLookup& params, bool caseInsensitive, const AnsiString& context)
    : fields_(&fields), caseInsensitive_(caseInsensitive) {
    TBinder b(fields, table, params, context);
    root_ = BindNode(expr, b);
}

// Defined here because Node is complete in this file, and deleting the tree needs the complete
// type.
TCondition::~TCondition() = default;

// Unknown counts as no match, the same as false.
bool TCondition::Matches(const char* record) const {
    return Eval(*root_, *fields_, record, caseInsensitive_) == kTrue;
}

// ---- Execution ----------------------------------------------------------------------------
namespace {

AnsiString StatementContext(const TStatement& st) {
    return "in SQL statement: " + st.Text;
}

// Returns the indexes of undeleted records that satisfy WHERE, in table order; without WHERE, all
// undeleted ones. Indexes are returned rather than record pointers because a pointer is valid only
// until the next write. Text in WHERE is compared with regard to case.
std::vector<int> MatchingRecords(TStatement& st, TRecordStore& table, const TParamLookup& params) {
    std::unique_ptr<TCondition> where;
    if (st.Where)
        where = std::make_unique<TCondition>(*st.Where, table.Fields(), &st, params, false, StatementContext(st));
    std::vector<int> rows;
    const int count = table.RecordCount();
    for (int i = 0; i < count; ++i) {
        const char* rec = table.Record(i);
        if (rec[0] == '*') continue;
        if (where && !where->Matches(rec)) continue;
        rows.push_back(i);
    }
    return rows;
}

int CompareForOrder(const TValue& a, const TValue& b) {
    // Blanks first, as the engine sorts nulls.
    if (a.Kind == TValue::Null || b.Kind == TValue::Null) {
        if (a.Kind == b.Kind) return 0;
        return a.Kind == TValue::Null ? -1 : 1;
    }
    if (a.Kind == TValue::Text && b.Kind == TValue::Text) return CompareText(a.Str, b.Str, false);
    TValue x = a, y = b;
    if (x.Kind == TValue::Text && !Coerce(a, y.Kind, x)) return -1;
    if (y.Kind == TValue::Text && !Coerce(b, x.Kind, y)) return 1;
    return x.Num < y.Num ? -1 : x.Num > y.Num ? 1 : 0;
}

}  // namespace

// Column names are bound before records are read, so an unknown name raises even on an empty
// table. The indexes are stored in st and set afresh on each run. Sorting uses the source table,
// so ORDER BY may name a column that is not selected.
std::shared_ptr<TMemoryStore> RunSelect(TStatement& st, TRecordStore& table, const TParamLookup& params) {
    TBinder binder(table.Fields(), &st, params, StatementContext(st));
    std::vector<int> columns;
    if (st.AllColumns) {
        for (std::size_t i = 0; i < table.Fields().size(); ++i) columns.push_back(int(i));
    } else {
        for (auto& c : st.Columns) {
            c.FieldIndex = binder.Column(c.Qualifier, c.Name);
            columns.push_back(c.FieldIndex);
        }
    }
    for (auto& o : st.OrderBy) o.first.FieldIndex = binder.Column(o.first.Qualifier, o.first.Name);

    std::vector<int> rows = MatchingRecords(st, table, params);

    if (!st.OrderBy.empty()) {
        const auto& fields = table.Fields();
        const std::size_t keys = st.OrderBy.size();
        // Sort keys are decoded once up front instead of at each comparison. They lie row by row:
        // with 2 keys, key 1 of row 3 is at 3 * 2 + 1 = 7.
        std::vector<TValue> values(rows.size() * keys);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t k = 0; k < keys; ++k)
                values[r * keys + k] = FieldValue(fields[std::size_t(st.OrderBy[k].first.FieldIndex)], table.Record(rows[r]));
        std::vector<std::size_t> order(rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts positions, not rows, since the keys are found by position. Being stable, it leaves
        // rows with equal keys in table order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < keys; ++k) {
                int c = CompareForOrder(values[a * keys + k], values[b * keys + k]);
                // Descending tests c > 0 instead of negating the ascending answer: equal keys must
                // compare false both ways, or the sort's ordering rule is broken. Blanks, first in
                // ascending order, come last in descending.
                if (c != 0) return st.OrderBy[k].second ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = rows[order[i]];
        rows.swap(sorted);
    }

    std::vector<TDbfFieldDef> defs;
    for (int c : columns) defs.push_back(table.Fields()[std::size_t(c)]);
    auto result = std::make_shared<TMemoryStore>(st.Text, defs);
    result->Reserve(int(rows.size()));
    // One buffer serves all rows: each selected field is overwritten in full, so nothing carries
    // over. Byte 0, the deleted flag, keeps its blank, which marks the records as not deleted.
    std::vector<char> rec(std::size_t(result->RecordLength()), ' ');
    for (int r : rows) {
        const char* src = table.Record(r);
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const TDbfFieldDef& from = table.Fields()[std::size_t(columns[k])];
            // Copies the raw bytes without decoding, so values keep their exact form. The offsets
            // differ because the result has its own layout, while the length is the same on both
            // sides.
            std::memcpy(rec.data() + result->Fields()[k].Offset, src + from.Offset, std::size_t(from.Length));
        }
        result->Append(rec.data());
    }
    return result;
}

// Returns how many records matched, including those that already held the new values and so were
// not written. Values are encoded and rows collected before the first write, so a bad value leaves
// the table untouched and a write cannot change which records match.
int RunUpdate(TStatement& st, TRecordStore& table, const TParamLookup& params) {
    if (table.ReadOnly()) RaiseFmt<EDBEngineError>("Table \"%s\" is read-only", table.Name());
    TBinder binder(table.Fields(), &st, params, StatementContext(st));
    // Each assignment is encoded once into the field's bytes.
    std::vector<char> bytes(std::size_t(table.RecordLength()), ' ');
    std::vector<int> assigned;
    for (auto& a : st.Assignments) {
        a.first.FieldIndex = binder.Column(a.first.Qualifier, a.first.Name);
        binder.Resolve(a.second);
        const TDbfFieldDef& f = table.Fields()[std::size_t(a.first.FieldIndex)];
        try {
            // bytes is laid out like a record, so the comparison and copy below use the same
            // offset on both sides. If a column is assigned twice, the later value overwrites the
            // earlier.
            dbf::EncodeFromText(bytes.data() + f.Offset, f, ValueText(a.second.Value));
        } catch (const EDatabaseError& e) {
            // Raised again with the statement added, since the encoder's message names just the
            // field.
            binder.Fail(e.Message());
        }
        assigned.push_back(a.first.FieldIndex);
    }
    std::vector<int> rows = MatchingRecords(st, table, params);
    std::vector<char> rec(std::size_t(table.RecordLength()));
    std::vector<int> changed;
    for (int r : rows) {
        const char* cur = table.Record(r);
        // Starts from the current record, because WriteFields takes a whole record image even
        // though it writes only the listed fields.
        std::memcpy(rec.data(), cur, rec.size());
        changed.clear();
        for (int fi : assigned) {
            const TDbfFieldDef& f = table.Fields()[std::size_t(fi)];
            // Compares stored bytes, so fields that would not change are left out, and a record
            // with no difference is not written.
            if (std::memcmp(cur + f.Offset, bytes.data() + f.Offset, std::size_t(f.Length)) != 0) {
                std::memcpy(rec.data() + f.Offset, bytes.data() + f.Offset, std::size_t(f.Length));
                changed.push_back(fi);
            }
        }
        // cur may be invalid after this write; the next round fetches its own pointer.
        if (!changed.empty()) table.WriteFields(r, rec.data(), changed);
    }
    return int(rows.size());
}

}  // namespace localsql

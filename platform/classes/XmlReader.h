#pragma once
// A small XML document tree: elements with their attributes and children, and text nodes.
// Names and texts are code page 949; the file may be in any encoding its declaration names.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/System.h"

namespace zvxml {

struct TXmlNode {
    AnsiString Name;  // "#text" for a text node
    AnsiString Value;  // a text node's text
    std::vector<std::pair<AnsiString, AnsiString>> Attributes;
    std::vector<std::unique_ptr<TXmlNode>> Children;

    TXmlNode() = default;
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;
    // Frees the nodes below without recursing: a deep document would exhaust the stack.
    ~TXmlNode();

    bool IsText() const { return Name == "#text"; }
    // The texts of the node and all below it, in document order.
    AnsiString Text() const;
};

// Reads a document token by token, so that a file is never held whole: what it keeps at a
// time is one token, or the one element ReadElement builds.
class TXmlPullReader {
public:
    enum TToken { xtStartElement, xtEndElement, xtText, xtEndDocument, xtError };

    TXmlPullReader();
    ~TXmlPullReader();
    TXmlPullReader(const TXmlPullReader&) = delete;
    TXmlPullReader& operator=(const TXmlPullReader&) = delete;

    // False when the file cannot be opened (ErrorCode -1).
    bool OpenFile(const AnsiString& FileName);
    void OpenBytes(const std::string& Bytes);
    // The next element start or end, or text that is not only white space (any text with
    // KeepBlankText). A document that ends without an element is an error, as every parse
    // error is (ErrorCode not 0, ErrorLine and ErrorReason set).
    TToken Next();
    // After xtStartElement: that element and all below it up to its end as a tree; nullptr
    // on a parse error.
    std::unique_ptr<TXmlNode> ReadElement();

    // Of the last token: an element's name and attributes, a text's text.
    AnsiString Name;
    AnsiString Text;
    std::vector<std::pair<AnsiString, AnsiString>> Attributes;
    int ErrorCode = 0;
    int ErrorLine = 0;
    AnsiString ErrorReason;

    // Documents the reader refuses (xtError, ErrorCode RefusedCode) although they are well
    // formed: any that declares entities, since a few of them can expand a small file
    // without bound, any that declares attribute lists, whose default values are copied into
    // every element of their name, and, with MaxDepth above 0, one whose elements nest
    // deeper than that.
    enum TRefusal { rfNone, rfEntities, rfDepth, rfAttributes };
    static constexpr int RefusedCode = -2;
    int MaxDepth = 0;
    TRefusal Refusal = rfNone;
    // Texts of white space alone are tokens too: where an element holds nothing else they
    // are its text (a cell of one space), not the indentation between elements.
    bool KeepBlankText = false;
    // Names, texts and attributes in UTF-8 instead of code page 949, for readers that must
    // keep every character (the texts of a workbook's cells).
    bool Utf8 = false;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    bool sawElement_ = false;
    int depth_ = 0;
    TToken Fail();
    TToken Refuse(TRefusal Why);
};

class TXmlDocument {
public:
    // False on a parse error, with ErrorCode (not 0), ErrorLine and ErrorReason set. Text
    // between elements that is only white space is dropped.
    bool LoadFromBytes(const std::string& Bytes);
    bool LoadFromFile(const AnsiString& FileName);

    TXmlNode* DocumentElement() const { return root_.get(); }
    int ErrorCode = 0;
    int ErrorLine = 0;
    AnsiString ErrorReason;

private:
    std::unique_ptr<TXmlNode> root_;
    bool Load(TXmlPullReader& Reader);
};

}  // namespace zvxml

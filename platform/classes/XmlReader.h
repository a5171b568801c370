#pragma once
// A small XML document tree: elements with their attributes and children, and text nodes.
// Names and texts are code page 949; the file may be in any encoding its declaration names.
#include <memory>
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
};

}  // namespace zvxml

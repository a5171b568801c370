// zv: utf-8 literals
// The XML tree over Qt's stream reader; built with a stack, so deep documents cannot
// exhaust the call stack.
#include "platform/classes/XmlReader.h"

#include <QXmlStreamReader>
#include <fstream>
#include <iterator>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace zvxml {

namespace {

AnsiString Ansi(QStringView s) { return cp949::FromUtf8(s.toString().toStdString()); }

bool OnlySpace(QStringView s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

}  // namespace

TXmlNode::~TXmlNode() {
    // Each node's children are taken over before it is freed, so no node is freed with any.
    std::vector<std::unique_ptr<TXmlNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TXmlNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->Children) pending.push_back(std::move(c));
        n->Children.clear();
    }
}

AnsiString TXmlNode::Text() const {
    AnsiString out;
    std::vector<const TXmlNode*> stack{this};
    while (!stack.empty()) {
        const TXmlNode* n = stack.back();
        stack.pop_back();
        if (n->IsText()) out += n->Value;
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

bool TXmlDocument::LoadFromBytes(const std::string& Bytes) {
    root_.reset();
    ErrorCode = 0;
    ErrorLine = 0;
    ErrorReason.clear();
    QXmlStreamReader xml(QByteArray(Bytes.data(), qsizetype(Bytes.size())));
    std::unique_ptr<TXmlNode> root;
    std::vector<TXmlNode*> open;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            auto node = std::make_unique<TXmlNode>();
            node->Name = Ansi(xml.qualifiedName());
            for (const QXmlStreamAttribute& a : xml.attributes())
                node->Attributes.emplace_back(Ansi(a.qualifiedName()), Ansi(a.value()));
            TXmlNode* raw = node.get();
            if (open.empty()) root = std::move(node);
            else open.back()->Children.push_back(std::move(node));
            open.push_back(raw);
        } else if (t == QXmlStreamReader::EndElement) {
            if (!open.empty()) open.pop_back();
        } else if (t == QXmlStreamReader::Characters && !open.empty()) {
            if (!xml.isCDATA() && OnlySpace(xml.text())) continue;
            auto& kids = open.back()->Children;
            if (!kids.empty() && kids.back()->IsText()) {
                kids.back()->Value += Ansi(xml.text());
            } else {
                auto text = std::make_unique<TXmlNode>();
                text->Name = "#text";
                text->Value = Ansi(xml.text());
                kids.push_back(std::move(text));
            }
        }
    }
    if (xml.hasError() || !root) {
        ErrorCode = xml.hasError() ? int(xml.error()) : int(QXmlStreamReader::PrematureEndOfDocumentError);
        ErrorLine = int(xml.lineNumber());
        ErrorReason = xml.hasError() ? Ansi(xml.errorString()) : AnsiString("no document element");
        return false;
    }
    root_ = std::move(root);
    return true;
}

bool TXmlDocument::LoadFromFile(const AnsiString& FileName) {
    std::ifstream in(ResolvePath(FileName), std::ios::binary);
    if (!in) {
        ErrorCode = -1;
        ErrorLine = 0;
        ErrorReason = "cannot open";
        return false;
    }
    return LoadFromBytes(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace zvxml

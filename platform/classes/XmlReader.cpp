// zv: utf-8 literals
// A pull reader over Qt's stream reader, and the XML tree built on it with a stack, so deep
// documents cannot exhaust the call stack.
#include "platform/classes/XmlReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"

namespace zvxml {

namespace {

AnsiString Ansi(QStringView s) { return cp949::FromUtf8(s.toString().toStdString()); }

AnsiString Out(bool utf8, QStringView s) { return utf8 ? s.toUtf8().toStdString() : Ansi(s); }

// An empty text counts as white space too.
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
        // The children move to a list on the heap, so depth costs no call stack. When n is freed
        // at the end of the round it has no children left, and its own destructor has nothing to
        // do.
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
        // Children are pushed last to first, so the first is taken next and the texts come out in
        // document order. For x, an element holding y, then z, the result is "xyz".
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

// Members are destroyed in reverse order, so the stream reader goes before the file and the bytes
// it reads from.
struct TXmlPullReader::TImpl {
    QFile file;
    QByteArray bytes;
    QXmlStreamReader xml;
};

TXmlPullReader::TXmlPullReader() : impl_(std::make_unique<TImpl>()) {}

TXmlPullReader::~TXmlPullReader() = default;

bool TXmlPullReader::OpenFile(const AnsiString& FileName) {
    impl_->file.setFileName(QString::fromStdString(ResolvePath(FileName)));
    if (!impl_->file.open(QIODevice::ReadOnly)) {
        ErrorCode = -1;
        ErrorLine = 0;
        ErrorReason = "cannot open";
        return false;
    }
    // The reader takes the file a block at a time.
    impl_->xml.setDevice(&impl_->file);
    return true;
}

void TXmlPullReader::OpenBytes(const std::string& Bytes) {
    // The bytes are copied, so the caller's string need not outlive this call.
    impl_->bytes = QByteArray(Bytes.data(), qsizetype(Bytes.size()));
    impl_->xml.addData(impl_->bytes);
}

// Also called when the parser itself reports no error but the document ended too early. The
// premature-end code is used then, so that ErrorCode is not 0.
TXmlPullReader::TToken TXmlPullReader::Fail() {
    QXmlStreamReader& xml = impl_->xml;
    ErrorCode = xml.hasError() ? int(xml.error()) : int(QXmlStreamReader::PrematureEndOfDocumentError);
    ErrorLine = int(xml.lineNumber());
    ErrorReason = xml.hasError() ? Ansi(xml.errorString()) : AnsiString("no document element");
    return xtError;
}

TXmlPullReader::TToken TXmlPullReader::Refuse(TRefusal Why) {
    // Refusal stays set, and Next tests it first, so after a refusal every further call returns
    // xtError and the error fields keep their values.
    Refusal = Why;
    ErrorCode = RefusedCode;
    ErrorLine = int(impl_->xml.lineNumber());
    ErrorReason = Why == rfEntities     ? "the document declares entities"
                  : Why == rfAttributes ? "the document declares attribute lists"
                                        : "the elements nest too deep";
    return xtError;
}

TXmlPullReader::TToken TXmlPullReader::Next() {
    QXmlStreamReader& xml = impl_->xml;
    if (Refusal != rfNone) return xtError;
    // The stream also counts as ended after a parse error: the invalid token falls to the default
    // case, the loop stops, and the test below it calls Fail.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
                // Refused before any reference to them is read, so nothing is expanded.
                if (!xml.entityDeclarations().isEmpty() || xml.text().contains(u"<!ENTITY")) return Refuse(rfEntities);
                // A default attribute value is given to every element of its name: a short
                // declaration over many small elements inflates as entities do.
                if (xml.text().contains(u"<!ATTLIST")) return Refuse(rfAttributes);
                continue;
            case QXmlStreamReader::StartElement:
                // The root counts as depth 1. With MaxDepth 2, the third nested element raises the
                // depth to 3 and is refused; with MaxDepth 0 there is no limit. An empty element
                // is reported as a start and an end, so the count stays balanced.
                if (++depth_ > MaxDepth && MaxDepth > 0) return Refuse(rfDepth);
                sawElement_ = true;
                Name = Out(Utf8, xml.qualifiedName());
                Text.clear();
                Attributes.clear();
                for (const QXmlStreamAttribute& a : xml.attributes())
                    Attributes.emplace_back(Out(Utf8, a.qualifiedName()), Out(Utf8, a.value()));
                return xtStartElement;
            case QXmlStreamReader::EndElement:
                --depth_;
                Name = Out(Utf8, xml.qualifiedName());
                return xtEndElement;
            case QXmlStreamReader::Characters:
                // Blank text inside a CDATA section is kept, since it was written on purpose and
                // is not indentation.
                if (!KeepBlankText && !xml.isCDATA() && OnlySpace(xml.text())) continue;
                Text = Out(Utf8, xml.text());
                return xtText;
            default:
                continue;
        }
    }
    if (xml.hasError() || !sawElement_) return Fail();
    return xtEndDocument;
}

// Must be called right after Next returned xtStartElement, while Name and Attributes still
// describe that element.
std::unique_ptr<TXmlNode> TXmlPullReader::ReadElement() {
    auto top = std::make_unique<TXmlNode>();
    top->Name = Name;
    top->Attributes = Attributes;
    // The elements not yet closed, outermost first. The plain pointers stay valid while the child
    // lists grow, because only the owning pointers move, not the nodes. The loop ends when the end
    // of the top element empties it.
    std::vector<TXmlNode*> open{top.get()};
    while (!open.empty()) {
        const TToken t = Next();
        if (t == xtError || t == xtEndDocument) {
            // Next returned an ordinary end here, so the error fields have to be filled before
            // nullptr is returned.
            if (t == xtEndDocument) Fail();
            return nullptr;
        }
        auto& kids = open.back()->Children;
        if (t == xtStartElement) {
            auto node = std::make_unique<TXmlNode>();
            node->Name = Name;
            // Moving is fine, as Next clears Attributes before it fills them for the following
            // element.
            node->Attributes = std::move(Attributes);
            // The pointer must be taken before the next line gives the node away to its parent.
            open.push_back(node.get());
            kids.push_back(std::move(node));
        } else if (t == xtEndElement) {
            open.pop_back();
        } else if (!kids.empty() && kids.back()->IsText()) {
            // Texts split by a comment or the like are one node.
            kids.back()->Value += Text;
        } else {
            auto text = std::make_unique<TXmlNode>();
            text->Name = "#text";
            text->Value = Text;
            kids.push_back(std::move(text));
        }
    }
    return top;
}

bool TXmlDocument::Load(TXmlPullReader& Reader) {
    root_.reset();
    ErrorCode = 0;
    ErrorLine = 0;
    ErrorReason.clear();
    // The tree is kept in a local until the end of the document is reached, so an error after the
    // root element also fails the load and leaves the document without a root.
    std::unique_ptr<TXmlNode> root;
    for (;;) {
        const TXmlPullReader::TToken t = Reader.Next();
        if (t == TXmlPullReader::xtStartElement && !root) {
            root = Reader.ReadElement();
            if (root) continue;
        }
        // Also reached when ReadElement returned nullptr: root is then empty although the token
        // was a start.
        if (t == TXmlPullReader::xtError || !root) {
            ErrorCode = Reader.ErrorCode;
            ErrorLine = Reader.ErrorLine;
            ErrorReason = Reader.ErrorReason;
            return false;
        }
        if (t == TXmlPullReader::xtEndDocument) break;
    }
    root_ = std::move(root);
    return true;
}

bool TXmlDocument::LoadFromBytes(const std::string& Bytes) {
    TXmlPullReader reader;
    reader.OpenBytes(Bytes);
    return Load(reader);
}

bool TXmlDocument::LoadFromFile(const AnsiString& FileName) {
    TXmlPullReader reader;
    if (!reader.OpenFile(FileName)) {
        // Load is not reached on this path, so the former tree is dropped here, and the error is
        // copied because the reader ends with this call.
        root_.reset();
        ErrorCode = reader.ErrorCode;
        ErrorLine = reader.ErrorLine;
        ErrorReason = reader.ErrorReason;
        return false;
    }
    return Load(reader);
}

}  // namespace zvxml

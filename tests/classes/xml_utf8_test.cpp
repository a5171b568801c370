// The pull reader gives names, texts and attributes in UTF-8 when asked, so that a reader of
// cell texts keeps characters the code page does not have.
#include <gtest/gtest.h>

#include "platform/classes/XmlReader.h"
#include "platform/rtl/Cp949.h"

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(XmlPullReaderUtf8, KeepsEveryCharacterWhenAsked) {
    // A Korean word the code page has, and a character it has not.
    const std::string doc = U8(u8"<a k=\"성적\u2603\"><t>결시\u2603</t></a>");
    for (bool utf8 : {false, true}) {
        zvxml::TXmlPullReader r;
        r.Utf8 = utf8;
        r.OpenBytes(doc);
        ASSERT_EQ(r.Next(), zvxml::TXmlPullReader::xtStartElement);
        ASSERT_EQ(r.Attributes.size(), 1u);
        if (utf8) EXPECT_EQ(r.Attributes[0].second, U8(u8"성적\u2603"));
        ASSERT_EQ(r.Next(), zvxml::TXmlPullReader::xtStartElement);
        ASSERT_EQ(r.Next(), zvxml::TXmlPullReader::xtText);
        if (utf8) {
            EXPECT_EQ(r.Text, U8(u8"결시\u2603"));
        } else {
            EXPECT_EQ(r.Text.substr(0, 4), "결시");
            EXPECT_NE(r.Text, U8(u8"결시\u2603"));
        }
    }
}

}  // namespace

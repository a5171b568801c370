// zv: utf-8 literals
// What reaches Qt: input-method hints, the combo's list width, the radio group's buttons, a
// posted web form. This unit looks at Qt widgets, so it includes Qt (and keeps its literals ASCII).
#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Ime.h"
#include "platform/controls/Spin.h"
#include "tests/support/ControlsFixture.h"

namespace {

class QtSide : public ControlsTest {};

bool PrefersLatin(TWinControl* c) {
    return c->Widget() && (c->Widget()->inputMethodHints() & Qt::ImhPreferLatin);
}

TEST_F(QtSide, ImeModeIsKeptAndGivenToTheWidgets) {
    TForm* f = Form(300, 200, true);
    TEdit* e = Child<TEdit>(f, 10, 10, 100, 21);
    e->HandleNeeded();
    EXPECT_EQ(GetImeMode(f), 0);
    SetImeMode(f->Handle(), 2);
    EXPECT_EQ(GetImeMode(f), 2);
    EXPECT_TRUE(PrefersLatin(e));
    SetImeMode(f, 1);
    EXPECT_EQ(GetImeMode(f), 1);
    EXPECT_FALSE(PrefersLatin(e));
    SetImeMode(f, 7);  // other modes leave it
    EXPECT_EQ(GetImeMode(f), 1);
    SetImeMode(static_cast<HWND>(nullptr), 2);  // no window: nothing
    EXPECT_EQ(GetImeMode(f), 1);
    // A control without a window keeps the mode until asked.
    TEdit* hidden = new TEdit(f);
    SetImeMode(hidden, 2);
    EXPECT_EQ(GetImeMode(hidden), 2);
    EXPECT_EQ(GetImeMode(e), 0);  // the mode belongs to the control it was set on
}

TEST_F(QtSide, SpinArrowsStepTheValue) {
    TForm* f = Form(300, 200, true);
    TSpinEdit* s = Child<TSpinEdit>(f, 10, 10, 80, 22);
    s->SetMinValue(0);
    s->SetMaxValue(30);
    s->SetValue(29);
    s->HandleNeeded();
    QList<QToolButton*> arrows = s->Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    EXPECT_GT(up->geometry().left(), 40);  // inside the right edge
    up->click();
    up->click();
    EXPECT_EQ(s->Value(), 30);
    down->click();
    EXPECT_EQ(s->Text(), "29");
}

TEST_F(QtSide, DropDownWidthWidensTheList) {
    TForm* f = Form(300, 200, true);
    TComboBox* c = Child<TComboBox>(f, 10, 10, 100, 21);
    c->SetDropDownWidth(310);
    c->HandleNeeded();
    auto* box = static_cast<QComboBox*>(c->Widget());
    EXPECT_EQ(box->view()->minimumWidth(), 310);
    EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 310);
    c->Perform(CB_SETDROPPEDWIDTH, 50);  // narrower than the box: as wide as the box
    EXPECT_EQ(c->DropDownWidth(), 50);
    EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 100);
}

TEST_F(QtSide, RadioGroupKeepsOneButtonPerItem) {
    TForm* f = Form(300, 200, true);
    TRadioGroup* g = Child<TRadioGroup>(f, 10, 10, 200, 120);
    int clicks = 0;
    g->OnClick = [&clicks](TObject*) { ++clicks; };
    g->Items()->Add("one");
    g->Items()->Add("two");
    g->Items()->Add("three");
    ASSERT_EQ(g->ButtonCount(), 3);
    EXPECT_EQ(g->ItemIndex(), -1);
    g->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(g->Buttons(1)->Checked());
    g->SetItemIndex(9);  // past the end: the last item
    EXPECT_EQ(g->ItemIndex(), 2);
    EXPECT_FALSE(g->Buttons(1)->Checked());
    // A user's click.
    qtdrv::Click(g->Buttons(0), 5, 5);
    EXPECT_EQ(g->ItemIndex(), 0);
    EXPECT_EQ(clicks, 3);
    auto* rb = qobject_cast<QRadioButton*>(g->Buttons(0)->Widget());
    ASSERT_NE(rb, nullptr);
    EXPECT_TRUE(rb->isChecked());
    // Two columns: the second half sits to the right.
    g->SetColumns(2);
    EXPECT_GT(g->Buttons(2)->Left(), g->Buttons(0)->Left());
    EXPECT_EQ(g->Buttons(2)->Top(), g->Buttons(0)->Top());
    g->Items()->Delete(2);
    EXPECT_EQ(g->ButtonCount(), 2);
    EXPECT_EQ(g->ItemIndex(), 0);
}

TEST_F(QtSide, WebBrowserPostsTheDataWithItsHeaders) {
    QNetworkProxyFactory::setUseSystemConfiguration(false);  // straight to the local server
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &request] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &request] {
            request += s->readAll();
            if (request.contains("\r\n\r\n") && request.endsWith("a=1&b=2")) {
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>ok</p>");
                s->disconnectFromHost();
            }
        });
    });
    TForm* f = Form(300, 200, true);
    TWebBrowser* web = Child<TWebBrowser>(f, 0, 0, 200, 100);
    bool done = false;
    web->OnDocumentComplete = [&done](TObject*, const AnsiString&) { done = true; };
    web->Navigate("http://127.0.0.1:" + IntToStr(server.serverPort()) + "/form", "a=1&b=2",
                  "X-Zv: yes\r\nReferer: http://example.invalid/\r\n");
    QElapsedTimer t;  // a guard against a hang, not a measurement
    t.start();
    while (!done && t.elapsed() < 10000) qtdrv::ProcessEvents();
    EXPECT_TRUE(done);
    EXPECT_TRUE(request.startsWith("POST /form ")) << request.left(40).toStdString();
    EXPECT_TRUE(request.contains("X-Zv: yes"));
    EXPECT_TRUE(request.contains("application/x-www-form-urlencoded"));
    EXPECT_TRUE(request.endsWith("a=1&b=2"));
    EXPECT_NE(web->DocumentText().find("ok"), std::string::npos);
}

}  // namespace

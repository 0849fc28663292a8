/*
 * Exercises the comment bar on a pared-down detail screen: sending on Return, growing with its
 * text, sitting on the keyboard, ending editing on a tap, and reporting a send whose connection
 * closes. Each test gets a fresh World from init, and show() pushes a BarHost with the chosen
 * settings. show() then waits until the bar's text view is visible and the window is active before
 * the test drives it with key and mouse events. settle() moves the shared scheduler past the
 * keyboard's animation, so positions read after it are final. Page serves as content that swallows
 * presses, and ClosingHost is a real local HTTP server for the test whose connection must close.
 */
#include "CommentsTestKit.h"
#include "community/CommentBar.h"
#include "platform/base/Configuration.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/LMRCommonLoadingView.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>

using namespace comments;

namespace {
// Content that takes every press itself, as a web page does.
class Page : public QWidget {
public:
    using QWidget::QWidget;
    // Counts each press that reaches the page; the cover test expects it to stay at zero.
    int presses = 0;

protected:
    // Accepting the event stops the press from going on to the parent, so a press here never
    // reaches the screen underneath.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// A host that closes a comment's connection without an answer, as a failing
// proxy does, and keeps any later connection for a comment open without an
// answer: a send that went out again after the close would wait for good. It
// hands out the write token and closes that connection after it, so that the
// comment goes out on a connection opened for it. (A write is never sent
// again, on whatever connection it went out.)
class ClosingHost : public QObject {
public:
    // Listens on a port the OS picks on localhost. Each accepted socket gets its own readyRead
    // handler, and read() collects that socket's bytes until a whole request has arrived.
    ClosingHost() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    // The port is fixed only once listen() has run in the constructor, so the URL is built from
    // the live server port on each call.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The requests that came in whole: path, then body.
    QList<QPair<QByteArray, QByteArray>> requests;
    // Counts the completed requests whose path matches exactly. read() uses it to tell the first
    // request for a path from later ones.
    int count(const QByteArray& path) const {
        return int(
            std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.first == path; }));
    }

private:
    // Parses by hand: headers end at the first blank line, and the body is Content-Length bytes
    // after it. For example, if the head ends at offset 100 and the length is 10, the request
    // counts as whole once 100 + 4 + 10 = 114 bytes are buffered.
    void read(QTcpSocket* socket) {
        QByteArray& in = m_buffers[socket];
        in += socket->readAll();
        const qsizetype headEnd = in.indexOf("\r\n\r\n");
        // There is no blank line yet, so the headers are incomplete; wait for the next readyRead.
        if (headEnd < 0) return;
        qsizetype length = 0;
        for (const QByteArray& line : in.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // The body is still short, so keep buffering; the partial bytes stay in m_buffers.
        if (in.size() < headEnd + 4 + length) return;
        // The request line reads "METHOD path HTTP/1.1", so the second space-separated field is
        // the path.
        const QByteArray path = in.split(' ').value(1);
        requests.append({path, in.mid(headEnd + 4, length)});
        // The buffer is emptied so that the next request on this socket is parsed from its start.
        in.clear();
        // The token request gets a full answer marked Connection: close, then its socket is
        // closed. The comment that follows must therefore go out on a new connection.
        if (path == "/user/atk") {
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/json\r\n"
                          "Content-Length: " +
                          QByteArray::number(kToken.size()) + "\r\n\r\n" + kToken);
            socket->disconnectFromHost();
        } else if (count(path) == 1) {
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    // Holds the bytes received per socket; an entry is created on the first read and is never
    // removed.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A detail screen reduced to its list and the comment bar.
class BarHost : public platform::ViewController {
public:
    community::CommentThread* thread = nullptr;
    platform::ScrollView* list = nullptr;
    Page* page = nullptr;
    community::CommentBar* bar = nullptr;
    // Read in viewDidLoad, so it must be set before the view loads; show() assigns it before
    // pushing the host.
    community::CommentBar::Settings settings;

protected:
    // The page is created after the list, so as a later sibling it is stacked above the list's top
    // part. The bar is created last and sits above both. The thread is bound to item 77 and to the
    // list before the bar is made from it.
    void viewDidLoad() override {
        list = new platform::ScrollView(view());
        page = new Page(view());
        thread = new community::CommentThread(community::threads::painting, this);
        thread->setHostView(list);
        thread->setItemId(77);
        thread->setItemShown(true);
        bar = new community::CommentBar(thread, settings, view());
        bar->setList(list);
    }
    // The appearance calls are passed to the bar, which the keyboard test relies on after another
    // screen has come and gone.
    void viewWillAppear(bool) override { bar->screenWillAppear(); }
    void viewWillDisappear(bool) override { bar->screenWillDisappear(); }
    // The list fills the view, the page covers its top 200 px, and the bar then places itself
    // against the view's bottom.
    void viewDidLayoutSubviews() override {
        list->setGeometry(view()->rect());
        page->setGeometry(0, 0, view()->width(), 200);
        bar->layoutInParent();
    }
};
} // namespace

class CommentBarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    // A QPointer, so it turns null if the navigation stack deletes the host instead of leaving a
    // dangling pointer.
    QPointer<BarHost> host;

    community::CommentBar* bar() const { return host->bar; }
    // Settings must be set before the push, because pushing loads the view and viewDidLoad builds
    // the bar from them.
    void show(const community::CommentBar::Settings& settings = {}) {
        host = new BarHost;
        host->settings = settings;
        w->nav->pushViewController(host, false);
        QVERIFY(host->view());
        TRY_VERIFY(bar()->textView()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
    }
    // Adds 50 ms on top of the keyboard's animation length so the animation has surely finished.
    void settle() { platform::Scheduler::instance().advance(platform::Keyboard::kDurationMs + 50); }

private slots:
    void init() { w = std::make_unique<World>(); }
    void cleanup() { w.reset(); }

    // Return on an empty field neither sends nor inserts a newline; with text it sends, then the
    // field clears back to the placeholder.
    void returnSendsAndNeverBreaksTheLine() {
        World::signInAs("我", 9);
        w->api.on("POST", kAdd, FakeReply::json(envelope(comment(5, "x"))));
        show();
        QVERIFY(!bar()->sendBtn()->isEnabled());
        QVERIFY(bar()->textView()->becomeFirstResponder());
        QTest::keyClick(bar()->textView(), Qt::Key_Return); // empty: nothing
        QCOMPARE(bar()->textView()->text(), QString());
        QTest::keyClicks(bar()->textView(), "ab");
        QVERIFY(bar()->sendBtn()->isEnabled());
        QTest::keyClick(bar()->textView(), Qt::Key_Return);
        QVERIFY(w->api.waitForAnswered(1, kAdd));
        QCOMPARE(w->api.last(kAdd).param("content"), QString("ab"));
        // TRY_ because the field clears only after the fake reply comes back.
        TRY_COMPARE(bar()->textView()->text(), QString());
        QCOMPARE(bar()->textView()->placeholder(), community::CommentBar::kPlaceholder);
    }

    // The bar's height follows the text's content height, with a floor of 44 and a cap at 83.
    void theBarGrowsWithItsTextUpTo83() {
        show();
        const int textHeight = bar()->textView()->height();
        const qreal width = bar()->textView()->contentSize().width();
        emit bar()->textView()->contentSizeChanged(QSizeF(width, 70));
        // Worked example: for a text view of height h, a content height of 70 gives 70 − h − 5 +
        // 44, never below 44.
        QCOMPARE(bar()->barHeight(), qMax(44, 70 - textHeight - 5 + 44));
        const int grown = bar()->barHeight();
        QVERIFY(grown > 44);
        // As it grows, the bar stays pinned to the bottom of the view.
        QCOMPARE(bar()->geometry().bottom() + 1, host->view()->height());
        emit bar()->textView()->contentSizeChanged(QSizeF(width, 84));
        QCOMPARE(bar()->barHeight(), grown); // past 83 the text scrolls
        emit bar()->textView()->contentSizeChanged(QSizeF(width, 10));
        QCOMPARE(bar()->barHeight(), 44);
    }

    // While editing, the bar rides on the keyboard and the list's bottom inset grows to keep its
    // last rows clear. When editing ends, both return to zero.
    void theBarSitsOnTheKeyboardAndATapEndsEditing() {
        World::signInAs("我", 9);
        show();
        QVERIFY(bar()->textView()->becomeFirstResponder());
        settle();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        const int keyboard = platform::Keyboard::instance().frame().height();
        // barBottom is the bar's offset from the bottom of the view, so it equals the keyboard's
        // height while the keyboard is up.
        TRY_COMPARE(bar()->barBottom(), keyboard);
        QCOMPARE(bar()->geometry().bottom() + 1, host->view()->height() - keyboard);
        // The inset is the keyboard height plus the 44 px bar, so rows can scroll out from under
        // both.
        QCOMPARE(host->list->contentInset().bottom(), qreal(keyboard + 44));
        QVERIFY(bar()->tapToDismissInstalled());

        platform::endEditing(host->view());
        settle();
        TRY_COMPARE(bar()->barBottom(), 0);
        QCOMPARE(host->list->contentInset().bottom(), 0.0);
        QVERIFY(!bar()->tapToDismissInstalled());

        // After another screen came and went, a tap still ends editing.
        w->nav->pushViewController(new platform::ViewController, false);
        // Pushing and popping runs screenWillDisappear and screenWillAppear. The checks that
        // follow show the tap-to-dismiss still comes back afterwards.
        w->nav->popViewController(false);
        QVERIFY(bar()->textView()->becomeFirstResponder());
        settle();
        TRY_VERIFY(bar()->tapToDismissInstalled());
        // A plain tap in the list, away from the bar, is enough to end editing.
        QTest::mouseClick(host->list->viewport(), Qt::LeftButton, {}, QPoint(200, 60));
        TRY_VERIFY(!bar()->textView()->isFirstResponder());
    }

    // Over content that takes taps itself, a clear view above it takes the
    // tap while the keyboard shows: the tap ends editing and never reaches
    // the content.
    void aCoverTakesTheTapOverContentThatWouldTakeIt() {
        World::signInAs("我", 9);
        community::CommentBar::Settings settings;
        settings.tapCover = true;
        show(settings);
        QVERIFY(bar()->textView()->becomeFirstResponder());
        settle();
        TRY_VERIFY(bar()->tapToDismissInstalled());
        const QPoint onThePage(200, 100);
        // childAt returns the topmost widget at that point, so while editing something other than
        // the page must now cover it.
        QWidget* cover = host->view()->childAt(onThePage);
        QVERIFY(cover && cover != host->page);
        // The cover reaches down to the top edge of the bar and no further, so the bar itself
        // stays tappable.
        QCOMPARE(cover->geometry().bottom() + 1, bar()->geometry().top());
        QTest::mouseClick(cover, Qt::LeftButton, {}, cover->mapFrom(host->view(), onThePage));
        TRY_VERIFY(!bar()->textView()->isFirstResponder());
        QCOMPARE(host->page->presses, 0);
        settle();
        QVERIFY(!bar()->tapToDismissInstalled());
        // Once the keyboard has gone, the cover is removed rather than left invisible over the
        // page.
        QCOMPARE(host->view()->childAt(onThePage), host->page); // the page takes taps again
    }

    // A tap on "发送" while the keyboard shows reaches the button: the first
    // tap sends, though a person's press and release lie apart in time.
    void oneTapSendsWhileTheKeyboardShows_data() {
        QTest::addColumn<bool>("tapCover");
        QTest::newRow("plain") << false;
        QTest::newRow("over a cover") << true;
    }
    // Runs both with and without the cover, since the cover could otherwise swallow the press on
    // the button.
    void oneTapSendsWhileTheKeyboardShows() {
        QFETCH(bool, tapCover);
        World::signInAs("我", 9);
        w->api.on("POST", kAdd, FakeReply::json(envelope(comment(5, "x"))));
        community::CommentBar::Settings settings;
        settings.tapCover = tapCover;
        show(settings);
        QVERIFY(bar()->textView()->becomeFirstResponder());
        settle();
        TRY_VERIFY(platform::Keyboard::instance().isVisible());
        QTest::keyClicks(bar()->textView(), "ab");
        platform::Button* send = bar()->sendBtn();
        // The pointer stays where it was pressed, whatever moves under it.
        const QPoint pointer = send->mapToGlobal(send->rect().center());
        // Press and release are both mapped from one fixed global point, so if the button shifts
        // in between, the release lands where the pointer stayed.
        QTest::mousePress(send, Qt::LeftButton, {}, send->mapFromGlobal(pointer));
        // 120 ms between press and release, with events processed in between, so whatever the
        // press sets off runs before the release.
        platform::Scheduler::instance().advance(120);
        QCoreApplication::processEvents();
        QTest::mouseRelease(send, Qt::LeftButton, {}, send->mapFromGlobal(pointer));
        QVERIFY(w->api.waitForAnswered(1, kAdd));
        QCOMPARE(w->api.last(kAdd).param("content"), QString("ab"));
    }

    // A send whose connection closes without an answer says so at once: it
    // is not sent again on a new connection and waited for.
    void aSendWhoseConnectionClosesSaysSoAtOnce_data() {
        QTest::addColumn<bool>("photo");
        QTest::newRow("text") << false;
        QTest::newRow("photo") << true;
    }
    // The API base is pointed at ClosingHost after show(), so only the send itself goes to the
    // closing server.
    void aSendWhoseConnectionClosesSaysSoAtOnce() {
        QFETCH(bool, photo);
        World::signInAs("我", 9);
        show();
        ClosingHost closing;
        platform::Configuration::instance().setApiBase(closing.baseUrl());
        // Reads the tip of any loading view in the window, or an empty string when none is shown.
        const auto loadingText = [this] {
            auto* loading = host->view()->window()->findChild<LMRCommonLoadingView*>();
            return loading ? loading->tipLabel()->text() : QString();
        };
        if (photo) {
            host->thread->sendPhotoData(testsupport::jpeg(Qt::darkCyan, 20, 20));
            QVERIFY2(QTest::qWaitFor([&] { return loadingText() == community::CommentBar::kPhotoFailed; },
                                     testsupport::kPatienceMs),
                     qPrintable(loadingText()));
            // The write token is fetched once, and its connection closes after the answer.
            QCOMPARE(closing.count("/user/atk"), 1);
            // The last request is the multipart upload carrying the file field.
            QVERIFY(closing.requests.last().second.contains("name=\"upfile\""));
        } else {
            QVERIFY(bar()->textView()->becomeFirstResponder());
            QTest::keyClicks(bar()->textView(), "ab");
            bar()->sendComment();
            // The button shows its sending title at once, before any network answer.
            QCOMPARE(bar()->sendBtn()->title(), community::CommentBar::kSendingTitle);
            QVERIFY2(QTest::qWaitFor([&] { return bar()->sendBtn()->title() == "请重试"; },
                                     testsupport::kPatienceMs),
                     qPrintable(bar()->sendBtn()->title()));
            QVERIFY(closing.requests.last().second.contains("content=ab"));
            // The typed text is kept after the failure so it can be sent again.
            QCOMPARE(bar()->textView()->text(), QString("ab"));
        }
        // Exactly one /comment/add arrived, and it was the last request: the failed write was not
        // repeated on a new connection.
        QCOMPARE(closing.count("/comment/add"), 1);
        QCOMPARE(closing.requests.last().first, QByteArray("/comment/add"));
        // Runs before ClosingHost goes out of scope at the end of the test.
        w->api.useForAllHosts();
    }

    // Signed out, the field refuses focus and a navigation controller is presented modally
    // instead.
    void signedOutEditingAsksToSignIn() {
        show();
        QVERIFY(!bar()->textView()->becomeFirstResponder());
        auto* modal = qobject_cast<platform::NavigationController*>(w->nav->presentedViewController());
        QVERIFY(modal);
    }
};

// Registers the class with the project's test runner.
LUMORA_TEST(CommentBarTest)
#include "tst_comment_bar.moc"

// The real web engine behind the browser control, on a real display: events arrive
// in the order the windows rely on, and the profile keeps cookies across controls.
#include "FakeBrowser.h"
#include "FakeServices.h"
#include "engine/Downloads.h"
#include "engine/ExternalLinks.h"
#include "engine/PageDialogs.h"
#include "engine/PopupWindow.h"
#include "engine/WebEngineBrowser.h"
#include "engine/WebPage.h"
#include "platform/RealServices.h"
#include "engine/WebSession.h"
#include "core/RuntimeError.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

namespace {

// A tiny HTTP server on 127.0.0.1: /set sets a persistent cookie; /show shows the
// cookies the browser sent back in its title.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [s] { answer(s); });
        });
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
public:
    // The first line of every request seen ("HEAD /x HTTP/1.1").
    static QList<QByteArray> &requests()
    {
        static QList<QByteArray> seen;
        return seen;
    }

private:
    static void answer(QTcpSocket *s)
    {
        const QByteArray request = s->readAll();
        const QByteArray path = request.split(' ').value(1);
        requests().append(request.left(request.indexOf('\r')));
        // Asked again, it answers three seconds late (a slow site) with another page.
        if (path == "/once" && requests().count(request.left(request.indexOf('\r'))) > 1) {
            QTimer::singleShot(3000, s, [s] {
                const QByteArray body = "<html><head><title>Again</title></head><body>again</body></html>";
                s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
            });
            return;
        }
        QByteArray cookie, agent;
        for (const QByteArray &line : request.split('\n')) {
            if (line.toLower().startsWith("cookie:"))
                cookie = line.mid(7).trimmed();
            if (line.toLower().startsWith("user-agent:"))
                agent = line.mid(11).trimmed();
        }
        QByteArray headers = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
        QByteArray body;
        if (path == "/form") {
            // Its script fills the fields, as live dashboards do.
            body = "<html><head><title>Form</title></head><body><input id=t autofocus><select id=s><option>a<option>b</select>"
                   "<script>t.value='09:30'; s.value='b'; t.dispatchEvent(new InputEvent('input', {bubbles: true}));</script>"
                   "</body></html>";
        } else if (path == "/say") {
            // Says something, then asks twice, all before its load ends.
            body = "<html><head><title>Say</title></head><body><script>alert('hello <b>there</b>');"
                   "document.title = 'answered ' + confirm('sure?') + ' ' + prompt('<img src=x> name?', 'x');"
                   "</script></body></html>";
        } else if (path == "/once") {
            body = "<html><head><title>Once</title></head><body><input id=t autofocus></body></html>";
        } else if (path == "/edit") {
            body = "<html><head><title>Edit</title></head><body><input id=t autofocus><input id=u><form id=f></form>"
                   "<div id=d contenteditable>draft</div></body></html>";
        } else if (path == "/out") {
            body = "<html><head><title>Out</title></head><body style='margin:0'>"
                   "<a href='ssh://example.org/x' style='display:block;height:100px'>ssh</a>"
                   "<a href='file:///etc/passwd' target=_blank style='display:block;height:100px'>file</a>"
                   "<a href='/page/new' target=_blank style='display:block;height:100px'>web</a></body></html>";
        } else if (path == "/agent") {
            body = "<html><head><title>Agent</title></head><body><script>document.title = '"
                   + agent.toHex() + " ' + navigator.userAgent;</script></body></html>";
        } else if (path == "/link") {
            body = "<html><head><title>Link</title></head><body style='margin:0'>"
                   "<a href='/page/target' style='display:block;height:50vh'>go</a></body></html>";
        } else if (path == "/flood") {
            // Ten windows asked for as it loads, none of them clicked.
            body = "<html><head><title>Flood</title></head><body><script>"
                   "for (let i = 0; i < 10; ++i) window.open('/page/p' + i, '', 'width=300,height=200');"
                   "</script></body></html>";
        } else if (path == "/keys") {
            body = "<html><head><title>Keys</title></head><body><input id=t><p>keys</p></body></html>";
        } else if (path.startsWith("/page/")) {
            body = "<html><head><title>Page " + path.mid(6) + "</title></head><body>page</body></html>";
        } else if (path == "/set") {
            headers += "Set-Cookie: visitor=kept; Max-Age=86400; Path=/\r\n";
            body = "<html><head><title>Cookie Set</title></head><body>set</body></html>";
        } else {
            body = "<html><head><title>Cookies: " + (cookie.isEmpty() ? QByteArray("none") : cookie)
                   + "</title></head><body>show</body></html>";
        }
        s->write(headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
};

// Two self-signed certificates for 127.0.0.1, as a site's own and a replacement.
const char kCertA[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUTu4zuzTZZocWJMsUlt4QSxvfJcAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwOTE5MjE0NFoYDzIxMjYxMTE1
MTkyMTQ0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASFARdC9YjaCi68IXyRBKNuoohLvGJnuYhZTjEriw/ERluKf5yy1eZH
FFQT4HLbnLmqR2LqQqhSQT25NG1Ouppzo2QwYjAdBgNVHQ4EFgQUVegoJuPqZxfd
gjFZvW7hRAG1SMgwHwYDVR0jBBgwFoAUVegoJuPqZxfdgjFZvW7hRAG1SMgwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IEEEcJs1ZkbbO7xUeCWthL5WYD1oPnl8yO2SH5Uq5GM4AiEAsbAGuJm7F4VQwizZ
bjb6syByWE1VElrnhST9JbanTeg=
-----END CERTIFICATE-----)";
const char kKeyA[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgrTzfws2YGtRXzUZo
lY4qHWuHeALuqHjCRsco3oqrBbWhRANCAASFARdC9YjaCi68IXyRBKNuoohLvGJn
uYhZTjEriw/ERluKf5yy1eZHFFQT4HLbnLmqR2LqQqhSQT25NG1Ouppz
-----END PRIVATE KEY-----)";
const char kCertB[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUOffjRpnhooHwlPen5r67XDE0oEYwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwOTE5MjE0NFoYDzIxMjYxMTE1
MTkyMTQ0WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAT90Fgo36Mv2ZX0v+eXiHOnQ+Mutet7GPAe5UHBoUnZVfcxQxxTVAZ7
1izzplDmOV8muG9RSI5dc/oDjvqeZB7yo2QwYjAdBgNVHQ4EFgQUtthDyJvz66RU
THgSkpJfnfaoHcQwHwYDVR0jBBgwFoAUtthDyJvz66RUTHgSkpJfnfaoHcQwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQDwGdAi28NRdwb/01tzNM13J8eTDOOxaWIOfW80uR57TgIgb6VTKWt+dqHmhyBm
qGiz2q36WMXdyGcNBJ4tkbUalyg=
-----END CERTIFICATE-----)";
const char kKeyB[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgwT4q5l74Veq0sSU1
xdTIDN+M2VS3yZxG2ztfvba+e9ahRANCAAT90Fgo36Mv2ZX0v+eXiHOnQ+Mutet7
GPAe5UHBoUnZVfcxQxxTVAZ71izzplDmOV8muG9RSI5dc/oDjvqeZB7y
-----END PRIVATE KEY-----)";

// An HTTPS site on 127.0.0.1 whose certificate can be replaced between connections.
// Every page is titled "Secure" and its path.
class TlsServer : public QSslServer
{
public:
    TlsServer()
    {
        useCertificate(kCertA, kKeyA);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] { answer(s); });
                if (s->bytesAvailable())
                    answer(s);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    void useCertificate(const char *cert, const char *key)
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(QSslCertificate(QByteArray(cert)));
        c.setPrivateKey(QSslKey(QByteArray(key), QSsl::Ec));
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(c);
    }
    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
    static void answer(QTcpSocket *s)
    {
        const QByteArray request = s->readAll();
        const QByteArray body = "<html><head><title>Secure " + request.split(' ').value(1) + "</title></head><body>in</body></html>";
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + (request.startsWith("HEAD") ? QByteArray() : body));
        s->disconnectFromHost();
    }
};

// A session and one control on it, shown on the display: the start of most tests
// here. The control goes before its session.
struct ShownControl
{
    explicit ShownControl(const QString &dataFolder, Shell *shell = nullptr)
        : session(std::make_unique<WebSession>(dataFolder, shell)), browser(std::make_unique<WebEngineBrowser>(*session))
    {
        browser->resize(640, 480);
        browser->show();
        exposed = QTest::qWaitForWindowExposed(browser.get());
    }
    std::unique_ptr<WebSession> session;
    std::unique_ptr<WebEngineBrowser> browser;
    bool exposed = false;
};

} // namespace

class BrowserEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void eventsAndTitle();
    void cookiesSurviveANewControl();
    void historyContract();
    void onlyTypingCountsAsEdits();
    void sitesSeeChromium();
    void linkShowsWhereItLeads();
    void pageQuestionsWaitOnlyForThePerson();
    void scriptsCannotFakeTheTyping();
    void onlyWebLinksLeaveUnasked();
    void downloadNames();
    void pageKeys();
    void typingStopsAnAutomaticReload();
    void probeAsksTheFrontDoorOnly();
    void certificateExceptionIsForThatCertificate();
    void popUpsWithoutAClickAreCapped();

private:
    // Runs A, B, C, back, reload, forward on a control; returns its events, step by step.
    QStringList historySequence(BrowserControl &b, const std::function<void(const QString &)> &settle);

    PageServer m_server;
    QTemporaryDir m_data;
};

void BrowserEngineTest::eventsAndTitle()
{
    auto *session = new WebSession(m_data.path(), nullptr);
    auto *b = new WebEngineBrowser(*session);
    b->resize(640, 480);
    b->show();
    QStringList events;
    connect(b, &BrowserControl::BeforeNavigate2, this, [&] { events << QStringLiteral("BeforeNavigate2"); });
    connect(b, &BrowserControl::DownloadBegin, this, [&] { events << QStringLiteral("DownloadBegin"); });
    connect(b, &BrowserControl::NavigateComplete2, this, [&] { events << QStringLiteral("NavigateComplete2"); });
    connect(b, &BrowserControl::DownloadComplete, this, [&] { events << QStringLiteral("DownloadComplete"); });
    b->Navigate(m_server.url(QStringLiteral("/show")));
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("DownloadComplete")), 30000);
    QVERIFY(events.indexOf(QStringLiteral("BeforeNavigate2")) < events.indexOf(QStringLiteral("DownloadComplete")));
    QVERIFY(events.indexOf(QStringLiteral("DownloadBegin")) < events.indexOf(QStringLiteral("DownloadComplete")));
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Cookies: none"), 10000);
    QCOMPARE(b->LocationURL(), m_server.url(QStringLiteral("/show")));
    // The page's text, read after its load; a read that a newer load overtakes is dropped.
    QStringList texts;
    b->pageText([&](const QString &text) { texts << text; });
    QTRY_COMPARE_WITH_TIMEOUT(texts, QStringList{QStringLiteral("show")}, 10000);
    b->pageText([&](const QString &text) { texts << text; });
    b->Navigate(m_server.url(QStringLiteral("/page/a")));
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Page a"), 30000);
    bool last = false; // asked after the dropped read, so answered after it would have been
    b->pageText([&](const QString &text) { texts << text, last = true; });
    QTRY_VERIFY_WITH_TIMEOUT(last, 10000);
    QCOMPARE(texts, (QStringList{QStringLiteral("show"), QStringLiteral("page")}));
    // Out of sight a page is frozen as soon as it has loaded; its text is read all the same.
    b->hide();
    b->view()->page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    QTRY_COMPARE(b->view()->page()->lifecycleState(), QWebEnginePage::LifecycleState::Frozen);
    b->pageText([&](const QString &text) { texts << text; });
    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 3, 10000);
    b->show();
    b->GoBack();
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Cookies: none"), 30000);
    // Going back with no history is a component failure with a negative number.
    try {
        b->GoBack();
        QFAIL("GoBack with no history must fail");
    } catch (const RuntimeError &e) {
        QVERIFY(e.number() < 0);
    }
    delete b;
    delete session;
}

void BrowserEngineTest::cookiesSurviveANewControl()
{
    auto *session = new WebSession(m_data.path(), nullptr);
    QVERIFY(!session->profile()->isOffTheRecord());
    auto *first = new WebEngineBrowser(*session);
    first->show();
    QSignalSpy done(first, &BrowserControl::DownloadComplete);
    first->Navigate(m_server.url(QStringLiteral("/set")));
    QTRY_VERIFY_WITH_TIMEOUT(done.count() > 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(first->LocationName(), QStringLiteral("Cookie Set"), 10000);
    delete first;

    auto *second = new WebEngineBrowser(*session);
    second->show();
    second->Navigate(m_server.url(QStringLiteral("/show")));
    QTRY_COMPARE_WITH_TIMEOUT(second->LocationName(), QStringLiteral("Cookies: visitor=kept"), 30000);
    delete second;
    delete session;
}

QStringList BrowserEngineTest::historySequence(BrowserControl &b, const std::function<void(const QString &)> &settle)
{
    QStringList events;
    auto path = [&b] { return QUrl(b.LocationURL()).path(); };
    connect(&b, &BrowserControl::BeforeNavigate2, this, [&] { events << QStringLiteral("BeforeNavigate2"); });
    connect(&b, &BrowserControl::DownloadBegin, this, [&] { events << QStringLiteral("DownloadBegin"); });
    connect(&b, &BrowserControl::NavigateComplete2, this, [&] { events << QStringLiteral("NavigateComplete2 ") + path(); });
    connect(&b, &BrowserControl::CommandStateChange, this, [&](int command, bool enable) {
        events << QStringLiteral("CommandStateChange %1 %2").arg(command).arg(enable ? "on" : "off");
    });
    connect(&b, &BrowserControl::DownloadComplete, this, [&] { events << QStringLiteral("DownloadComplete ") + path(); });
    const std::function<void()> steps[] = {
        [&] { b.Navigate(m_server.url(QStringLiteral("/page/a"))); },
        [&] { b.Navigate(m_server.url(QStringLiteral("/page/b"))); },
        [&] { b.Navigate(m_server.url(QStringLiteral("/page/c"))); },
        [&] { b.GoBack(); },
        [&] { b.Refresh(); },
        [&] { b.GoForward(); },
    };
    const char *titles[] = {"Page a", "Page b", "Page c", "Page b", "Page b", "Page c"};
    QStringList out;
    for (int i = 0; i < 6; ++i) {
        events.clear();
        steps[i]();
        settle(QString::fromLatin1(titles[i]));
        out << QString::number(i) + QLatin1Char(':') + events.join(QLatin1Char(','));
    }
    disconnect(&b, nullptr, this, nullptr);
    return out;
}

// Go Back and Go Forward are disabled when a navigation starts; the engine reports the
// history after every load, and the fake does the same in the same order.
void BrowserEngineTest::historyContract()
{
    auto *session = new WebSession(m_data.path(), nullptr);
    auto *real = new WebEngineBrowser(*session);
    real->show();
    QSignalSpy done(real, &BrowserControl::DownloadComplete);
    const QStringList engine = historySequence(*real, [&](const QString &title) {
        QTRY_VERIFY_WITH_TIMEOUT(done.count() > 0, 30000);
        done.clear();
        QTRY_COMPARE_WITH_TIMEOUT(real->LocationName(), title, 10000);
    });
    delete real;
    delete session;

    FakeBrowser fake;
    const QStringList faked = historySequence(fake, [&](const QString &title) { fake.finishLoad(title); });
    QCOMPARE(faked, engine);
    // After C, back, reload, forward: both states are reported at the end of every step.
    QVERIFY(engine.value(2).endsWith(QStringLiteral("CommandStateChange 1 off,CommandStateChange 2 on,DownloadComplete /page/c")));
    QVERIFY(engine.value(4).contains(QStringLiteral("CommandStateChange 1 on,CommandStateChange 2 on")));
}

static bool userEdits(BrowserControl &b)
{
    int answer = -1;
    b.queryUserEdits([&](bool editing) { answer = editing; });
    if (!QTest::qWaitFor([&] { return answer >= 0; }, 10000))
        return false;
    return answer == 1;
}

void BrowserEngineTest::onlyTypingCountsAsEdits()
{
    ShownControl shown(m_data.path());
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    QSignalSpy done(b, &BrowserControl::DownloadComplete);
    b->Navigate(m_server.url(QStringLiteral("/form")));
    QTRY_VERIFY_WITH_TIMEOUT(done.count() > 0, 30000);
    QVERIFY(!userEdits(*b));
    b->activateWindow();
    b->focusPage();
    QTRY_VERIFY(b->view()->focusProxy() && b->view()->focusProxy()->hasFocus());
    QTest::keyClicks(b->view()->focusProxy(), QStringLiteral("abc"));
    QTRY_VERIFY_WITH_TIMEOUT(userEdits(*b), 10000);
    // A new load starts with nothing typed.
    done.clear();
    b->Refresh();
    QTRY_VERIFY_WITH_TIMEOUT(done.count() > 0, 30000);
    QVERIFY(!userEdits(*b));
}

// No page question waits inside the engine while nobody is at the page: alert() goes
// to the bar under it, confirm() and prompt() are answered Cancel, and a page that
// talks in a loop fills neither memory nor the screen.
void BrowserEngineTest::pageQuestionsWaitOnlyForThePerson()
{
    auto *session = new WebSession(m_data.path(), nullptr);
    auto *away = new WebEngineBrowser(*session);
    away->resize(640, 480);
    away->Navigate(m_server.url(QStringLiteral("/say")));
    QTRY_COMPARE_WITH_TIMEOUT(away->LocationName(), QStringLiteral("answered false null"), 30000);
    auto *bar = away->findChild<PageMessageBar *>();
    QVERIFY(bar);
    QTRY_VERIFY(bar->text().startsWith(QStringLiteral("127.0.0.1:%1 says: hello <b>there</b>").arg(m_server.serverPort())));
    QCOMPARE(bar->waiting(), 3);
    for (int i = 0; i < PageMessageBar::kMaxMessages + 5; ++i)
        bar->add(QStringLiteral("more"));
    QCOMPARE(bar->waiting(), PageMessageBar::kMaxMessages);

    // A question changed under the pointer takes no click for a moment.
    away->show();
    emit away->page()->permissionWanted(QUrl(m_server.url(QStringLiteral("/"))), QWebEnginePage::Geolocation);
    auto *allow = away->findChild<QFrame *>(QStringLiteral("permissionBar"))->findChild<QPushButton *>();
    QVERIFY(allow && !allow->isEnabled());
    QTRY_VERIFY(allow->isEnabled());

    delete away;
    delete session;
}

// What a page's own scripts do never counts as, or clears, the person's typing: a
// script's insertText, a synthetic submit, an address changed in place. A field the
// page empties after sending holds nothing more to lose.
void BrowserEngineTest::scriptsCannotFakeTheTyping()
{
    ShownControl shown(m_data.path());
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    QSignalSpy done(b, &BrowserControl::DownloadComplete);
    b->Navigate(m_server.url(QStringLiteral("/edit")));
    QTRY_VERIFY_WITH_TIMEOUT(done.count() > 0, 30000);
    const auto script = [b](const QString &js) {
        bool ran = false;
        b->page()->runJavaScript(js, [&ran](const QVariant &) { ran = true; });
        QTRY_VERIFY(ran);
    };
    script(QStringLiteral("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'a'}));"
                          "t.focus(); document.execCommand('insertText', false, 'zzz');"
                          "d.focus(); document.execCommand('insertText', false, 'more');"
                          "t.dispatchEvent(new InputEvent('input', {bubbles: true}));"));
    QVERIFY(!userEdits(*b));
    script(QStringLiteral("t.focus();"));
    b->activateWindow();
    b->focusPage();
    QTRY_VERIFY(b->view()->focusProxy() && b->view()->focusProxy()->hasFocus());
    QTest::keyClicks(b->view()->focusProxy(), QStringLiteral("abc"));
    QTRY_VERIFY_WITH_TIMEOUT(userEdits(*b), 10000);
    script(QStringLiteral("f.dispatchEvent(new Event('submit', {bubbles: true, cancelable: true}));"
                          "history.replaceState({}, '', '?q=1'); window.postMessage({velloran: 'x', edited: false}, '*');"
                          "u.value = 'set by the page'; u.dispatchEvent(new InputEvent('input', {bubbles: true}));"));
    QTRY_COMPARE(QUrl(b->LocationURL()).query(), QStringLiteral("q=1"));
    QVERIFY(userEdits(*b));
    script(QStringLiteral("t.value = 'zzz';"));
    QVERIFY(!userEdits(*b));
}

// Links for other programs are never handed over unasked, and local files never;
// a web link for a new window goes to the default browser.
void BrowserEngineTest::onlyWebLinksLeaveUnasked()
{
    FakeShell shell;
    ShownControl shown(m_data.path(), &shell);
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    QSignalSpy status(b, &BrowserControl::statusText);
    b->Navigate(m_server.url(QStringLiteral("/out")));
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Out"), 30000);
    QWidget *page = b->view()->focusProxy() ? b->view()->focusProxy() : b->view();
    // The view takes clicks only once its page is drawn: the first link is clicked until it answers.
    for (int i = 0; i < 20 && status.isEmpty(); ++i) {
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(60, 50));
        QTest::qWait(300);
    }
    for (int y : {150, 250}) {
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(60, y));
        QTest::qWait(300);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shell.opened, QList<QUrl>{QUrl(m_server.url(QStringLiteral("/page/new")))}, 10000);
    QVERIFY(!status.isEmpty());
    QVERIFY2(status.first().first().toString().contains(QLatin1String("ssh:")), qPrintable(status.first().first().toString()));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(b->LocationName(), QStringLiteral("Out"));

    // Only web links go unasked; local files and schemes no program has never leave.
    using ExternalLinks::Kind;
    QCOMPARE(ExternalLinks::kind(QUrl(QStringLiteral("https://example.org/"))), Kind::Web);
    QCOMPARE(ExternalLinks::kind(QUrl(QStringLiteral("mailto:a@example.org"))), Kind::Ask);
    for (const char *never : {"file:///etc/passwd", "FILE:///etc/passwd", "javascript:alert(1)", "smb://nas/share",
                              "a-scheme-longer-than-any-program-registers://x", "http:///nohost"})
        QVERIFY2(ExternalLinks::kind(QUrl(QString::fromLatin1(never))) == Kind::Never, never);
}

void BrowserEngineTest::downloadNames()
{
    QCOMPARE(Downloads::safeName(QStringLiteral("invoice\u202Efdp.desktop")), QStringLiteral("invoicefdp.desktop"));
    QCOMPARE(Downloads::safeName(QStringLiteral("../a\nb\u0007/c.txt")), QStringLiteral("abc.txt"));
    QCOMPARE(Downloads::safeName(QStringLiteral("\u200F\u2066")), QStringLiteral("download"));
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("r.tar.gz"))).open(QIODevice::WriteOnly);
    QCOMPARE(Downloads::uniquePath(dir.path(), QStringLiteral("r.tar.gz")), dir.filePath(QStringLiteral("r.tar (1).gz")));
    QCOMPARE(Downloads::uniquePath(dir.path(), QStringLiteral("n")), dir.filePath(QStringLiteral("n")));
}

// The page's own keys, with the keyboard focus in the page: F5 and Ctrl+R reload,
// Backspace goes back unless a field takes it, Alt+Left goes back too, Shift+F10
// opens the page's menu.
void BrowserEngineTest::pageKeys()
{
    ShownControl shown(m_data.path());
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    QSignalSpy done(b, &BrowserControl::DownloadComplete);
    const auto path = [b] { return QUrl(b->LocationURL()).path(); };
    const auto script = [b](const QString &js) {
        QVariant answer;
        bool ran = false;
        b->page()->runJavaScript(js, [&](const QVariant &v) {
            answer = v;
            ran = true;
        });
        return QTest::qWaitFor([&] { return ran; }, 10000) ? answer : QVariant();
    };
    const auto load = [&](const char *to, const QString &title) {
        b->Navigate(m_server.url(QString::fromLatin1(to)));
        QTRY_VERIFY_WITH_TIMEOUT(done.count() > 0, 30000);
        done.clear();
        QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), title, 10000);
    };
    load("/page/a", QStringLiteral("Page a"));
    load("/keys", QStringLiteral("Keys"));
    b->activateWindow();
    b->focusPage();
    QWidget *page = b->view()->focusProxy();
    QTRY_VERIFY(page && page->hasFocus());

    script(QStringLiteral("t.focus()"));
    QTest::keyClicks(page, QStringLiteral("ab"));
    QTest::keyClick(page, Qt::Key_Backspace);
    QTRY_COMPARE(script(QStringLiteral("t.value")).toString(), QStringLiteral("a"));
    script(QStringLiteral("t.blur()"));
    // Each reload also gives a Backspace wrongly handed back the time to arrive.
    for (QKeyCombination key : {QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::CTRL | Qt::Key_R)}) {
        QTest::keyClick(page, key.key(), key.keyboardModifiers());
        QVERIFY2(QTest::qWaitFor([&] { return done.count() > 0; }, 15000), qPrintable(QKeySequence(key).toString()));
        done.clear();
        QCOMPARE(path(), QStringLiteral("/keys"));
    }

    QTest::keyClick(page, Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(path(), QStringLiteral("/page/a"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Page a"), 15000);
    QTest::keyClick(page, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Keys"), 15000);
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Page a"), 15000);

    // The page just gone back to may not take keys yet on a busy machine: asked again
    // each second, as a person would.
    QElapsedTimer asked;
    QVERIFY(QTest::qWaitFor([&] {
        if (qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            return true;
        if (!asked.isValid() || asked.elapsed() > 1000) {
            QTest::keyClick(page, Qt::Key_F10, Qt::ShiftModifier);
            asked.start();
        }
        return false;
    }, 10000));
    QApplication::activePopupWidget()->close();
}

// The person typing into a page whose automatic reload is still on its way (a slow
// site) keeps the page: the reload stops and says so.
void BrowserEngineTest::typingStopsAnAutomaticReload()
{
    ShownControl shown(m_data.path());
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    b->Navigate(m_server.url(QStringLiteral("/once")));
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Once"), 30000);
    b->activateWindow();
    b->focusPage();
    QTRY_VERIFY(b->view()->focusProxy() && b->view()->focusProxy()->hasFocus());
    // A page just drawn may not take keys yet.
    for (int i = 0; i < 20 && !userEdits(*b); ++i)
        QTest::keyClick(b->view()->focusProxy(), Qt::Key_A);
    QVERIFY(userEdits(*b));
    QSignalSpy stopped(b, &BrowserControl::autoReloadStopped);
    const auto asked = [] { return PageServer::requests().count("GET /once HTTP/1.1"); };
    const int before = asked();
    b->AutoRefresh();
    QTRY_VERIFY_WITH_TIMEOUT(asked() > before, 10000);
    QTest::keyClicks(b->view()->focusProxy(), QStringLiteral("kept"));
    QCOMPARE(stopped.count(), 1);
    QTest::qWait(4000); // past the slow site's answer
    QCOMPARE(b->LocationName(), QStringLiteral("Once"));
    QVERIFY(userEdits(*b));
}

// Whether a site answers is asked at its front door, never with the page's own path
// and query (tokens among them).
void BrowserEngineTest::probeAsksTheFrontDoorOnly()
{
    NetworkProbe probe;
    int answer = -1;
    probe.probe(QUrl(m_server.url(QStringLiteral("/page/report?token=secret"))), [&](bool up) { answer = up; });
    QTRY_COMPARE_WITH_TIMEOUT(answer, 1, 10000);
    QCOMPARE(PageServer::requests().last(), QByteArray("HEAD / HTTP/1.1"));

    // Nobody listening: the site is down.
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QUrl down(QStringLiteral("http://127.0.0.1:%1/").arg(gone.serverPort()));
    gone.close();
    answer = -1;
    probe.probe(down, [&](bool up) { answer = up; });
    QTRY_COMPARE_WITH_TIMEOUT(answer, 0, 10000);
}

// "Continue to this site" trusts the certificate the site showed, for that site: the
// same host showing another certificate is refused again, in the page and in the
// probe before a timed refresh alike.
void BrowserEngineTest::certificateExceptionIsForThatCertificate()
{
    TlsServer site;
    QVERIFY(site.isListening());
    ShownControl shown(m_data.path());
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    QStringList refused;
    connect(b->page(), &WebPage::certificateRefused, this, [&](const CertificateProblem &p) { refused << p.key; });
    b->Navigate(site.url(QStringLiteral("/a")));
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, 30000);
    QVERIFY2(refused.first().startsWith(QStringLiteral("127.0.0.1:%1|").arg(site.serverPort())), qPrintable(refused.first()));
    auto *notice = b->findChild<QFrame *>(QStringLiteral("certificateNotice"));
    QVERIFY(notice && notice->findChild<QPushButton *>());
    QTRY_VERIFY(notice->isVisible());
    notice->findChild<QPushButton *>()->click();
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Secure /a"), 30000);

    site.useCertificate(kCertB, kKeyB);
    b->Navigate(site.url(QStringLiteral("/b")));
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 2, 30000);
    QVERIFY(refused.last() != refused.first());
    QTest::qWait(500);
    QVERIFY(b->LocationName() != QStringLiteral("Secure /b"));

    // The probe asks as main() sets it up: the site and the digest the person trusted.
    NetworkProbe probe;
    WebSession *session = shown.session.get();
    probe.acceptedCertificate = [session](const QString &host, const QByteArray &digest) {
        return session->acceptedCertificates.contains(host + QLatin1Char('|') + QString::fromLatin1(digest));
    };
    int answer = -1;
    probe.probe(QUrl(site.url(QStringLiteral("/"))), [&](bool up) { answer = up; });
    QTRY_COMPARE_WITH_TIMEOUT(answer, 0, 10000);
    site.useCertificate(kCertA, kKeyA);
    answer = -1;
    probe.probe(QUrl(site.url(QStringLiteral("/"))), [&](bool up) { answer = up; });
    QTRY_COMPARE_WITH_TIMEOUT(answer, 1, 10000);
    // Trusting one certificate on a connection trusts no other later on.
    site.useCertificate(kCertB, kKeyB);
    answer = -1;
    probe.probe(QUrl(site.url(QStringLiteral("/"))), [&](bool up) { answer = up; });
    QTRY_COMPARE_WITH_TIMEOUT(answer, 0, 10000);
}

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BrowserEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_engine.moc"

// Sign-in pages that turn embedded engines away look for the engine's own name in
// the header and in the script's view alike; both name Chromium only.
void BrowserEngineTest::sitesSeeChromium()
{
    auto *session = new WebSession(m_data.path(), nullptr);
    auto *b = new WebEngineBrowser(*session);
    b->show();
    b->Navigate(m_server.url(QStringLiteral("/agent")));
    QTRY_VERIFY_WITH_TIMEOUT(b->LocationName().contains(QLatin1Char(' ')), 30000);
    const QString header = QString::fromLatin1(QByteArray::fromHex(b->LocationName().section(QLatin1Char(' '), 0, 0).toLatin1()));
    const QString script = b->LocationName().section(QLatin1Char(' '), 1);
    QCOMPARE(header, script);
    QVERIFY2(header.contains(QLatin1String(" Chrome/")) && !header.contains(QLatin1String("QtWebEngine")), qPrintable(header));
    delete b;
    delete session;
}

// Resting the pointer on a link shows its address at the page's bottom-left corner;
// moving off it hides it again.
void BrowserEngineTest::linkShowsWhereItLeads()
{
    auto *session = new WebSession(m_data.path(), nullptr);
    auto *b = new WebEngineBrowser(*session);
    b->resize(640, 480);
    b->show();
    b->Navigate(m_server.url(QStringLiteral("/link")));
    QTRY_COMPARE_WITH_TIMEOUT(b->LocationName(), QStringLiteral("Link"), 30000);
    auto *preview = b->findChild<QLabel *>(QStringLiteral("linkPreview"));
    QVERIFY(preview && !preview->isVisible());
    QWidget *page = b->view()->focusProxy() ? b->view()->focusProxy() : b->view();
    const auto pointAt = [&](int y, bool shown) {
        for (int i = 0; i < 100 && preview->isVisible() != shown; ++i) {
            QTest::mouseMove(page, QPoint(100 + i % 2, y));
            QTest::qWait(100);
        }
        return preview->isVisible() == shown;
    };
    QVERIFY(pointAt(60, true));
    QCOMPARE(preview->text(), m_server.url(QStringLiteral("/page/target")));
    QCOMPARE(preview->geometry().bottom(), b->view()->geometry().bottom());
    QCOMPARE(preview->x(), b->view()->x());
    QVERIFY(pointAt(400, false));
    delete b;
    delete session;
}

// A page opens at most three windows without the person's click; the rest are refused
// and the status bar says so.
void BrowserEngineTest::popUpsWithoutAClickAreCapped()
{
    ShownControl shown(m_data.path());
    QVERIFY(shown.exposed);
    WebEngineBrowser *b = shown.browser.get();
    QStringList said;
    connect(b, &BrowserControl::statusText, this, [&](const QString &text) { said << text; });
    const auto popups = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<PopupWindow *>(w) != nullptr;
        return n;
    };
    b->Navigate(m_server.url(QStringLiteral("/flood")));
    QTRY_VERIFY_WITH_TIMEOUT(!said.filter(QStringLiteral("blocked a pop-up")).isEmpty(), 30000);
    QTest::qWait(500);
    QCOMPARE(popups(), 3);
}

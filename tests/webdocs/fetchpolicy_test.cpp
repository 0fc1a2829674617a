// Picture references come from a database every workstation shares: only the web folders'
// hosts, and public addresses on the default port, are ever asked for anything.
#include "common/hs_reg.h"
#include "common/textfil.h"
#include "tests/webdocs/downloadfixture.h"
#include "webdocs/fetchpolicy.h"
#include "webdocs/httpclient.h"
#include "webdocs/webdocument.h"

#include <QDir>
#include <QFile>
#include <memory>
#include <optional>
#include <stdexcept>

using Route = FetchPolicy::Route;

namespace {

const char* routeName(Route route)
{
    switch (route) {
    case Route::Anywhere:
        return "anywhere";
    case Route::PublicOnly:
        return "public only";
    case Route::Refused:
        return "refused";
    }
    return "?";
}

} // namespace

TEST(FetchPolicyTest, AddressesOfLocalNetworksAreNotPublic)
{
    struct Case {
        const char* address;
        bool isPublic;
    } cases[] = {
        {"8.8.8.8", true},
        {"193.69.1.10", true},
        {"172.32.0.1", true},
        {"100.128.0.1", true},
        {"2001:4860:4860::8888", true},
        {"::ffff:8.8.8.8", true},
        {"127.0.0.1", false},
        {"127.255.1.2", false},
        {"0.0.0.0", false},
        {"0.1.2.3", false},
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"192.168.1.1", false},
        {"169.254.169.254", false},
        {"100.64.0.1", false},
        {"224.0.0.1", false},
        {"239.255.255.250", false},
        {"255.255.255.255", false},
        {"::", false},
        {"::1", false},
        {"fe80::1", false},
        {"febf::1", false},
        {"fec0::1", false},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"ff02::1", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:10.0.0.1", false},
        {"::ffff:192.168.0.1", false},
        {"::127.0.0.1", false},
        {"64:ff9b::a00:1", false},   // NAT64 of 10.0.0.1
        {"2002:c0a8:101::1", false}, // 6to4 of 192.168.1.1
    };
    for (const Case& c : cases) {
        const QHostAddress address{QString::fromLatin1(c.address)};
        ASSERT_FALSE(address.isNull()) << c.address;
        EXPECT_EQ(isPublicAddress(address), c.isPublic) << c.address;
    }
    EXPECT_FALSE(isPublicAddress(QHostAddress()));
}

TEST(FetchPolicyTest, WebFoldersHostsGoAnywhereOtherHostsOnlyOnTheDefaultPort)
{
    FetchPolicy policy;
    policy.trust(QStringLiteral("http://shop.example:8080/bilder/"));
    policy.trust(QStringLiteral("http://Pairs.Example/web/"));
    policy.trust(QString());                  // an empty folder trusts nothing
    policy.trust(QStringLiteral("bilder/")); // nor a folder without a host
    struct Case {
        const char* url;
        Route route;
    } cases[] = {
        {"http://shop.example:8080/bilder/a.jpg", Route::Anywhere},
        {"http://SHOP.example:8080/other/a.jpg", Route::Anywhere},
        {"http://pairs.example/a.jpg", Route::Anywhere},
        {"http://pairs.example:80/a.jpg", Route::Anywhere},
        {"http://shop.example/a.jpg", Route::PublicOnly},
        {"http://anywhere.example/a.jpg", Route::PublicOnly},
        {"http://10.0.0.1/a.jpg", Route::PublicOnly}, // the address decides
        {"http://shop.example:8081/a.jpg", Route::Refused},
        {"http://pairs.example:8080/a.jpg", Route::Refused},
        {"http://127.0.0.1:8080/admin/delete-all?confirm=yes", Route::Refused},
        {"http://shop.example:8080@127.0.0.1:3306/", Route::Refused},
        {"http://192.168.1.1:8080/", Route::Refused},
        {"file:///etc/passwd", Route::Refused},
        {"ftp://shop.example:8080/a.jpg", Route::Refused},
        {"bilder/a.jpg", Route::Refused},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(routeName(policy.route(QString::fromLatin1(c.url))), routeName(c.route)) << c.url;

    EXPECT_EQ(FetchPolicy::unrestricted().route(QStringLiteral("http://127.0.0.1:3306/")), Route::Anywhere);
    EXPECT_EQ(FetchPolicy().route(QStringLiteral("http://127.0.0.1:3306/")), Route::Refused);
}

// The shop's web folder on one loopback server, the settings pointing at it, the log on.
class FetchPolicyDownloadTest : public DownloadFixture {
protected:
    FetchPolicyDownloadTest()
    {
        SettingsStore::instance().reset();
        openini(sandbox.appData() + QStringLiteral("/kvarnelo.ini"));
        writeinistring(QStringLiteral("DOC_LOCAL"), docs());
        writeinistring(QStringLiteral("DOC_URL"), server.url(QStringLiteral("/base/")));
        writeinibool(QStringLiteral("DOC_URL_ACTIVE"), true);
        server.setHandler([](const QByteArray& head) {
            return HttpAnswer::withLength(200, "OK", "doc:" + head.split(' ').value(1));
        });
        log.logging = true;
    }
    ~FetchPolicyDownloadTest() override
    {
        log.logging = logging;
        SettingsStore::instance().reset();
    }

    QString docs() const { return path(QStringLiteral("docs/")); }
    QStringList docsFiles() const { return QDir(docs()).entryList(QDir::Files | QDir::System | QDir::Hidden); }
    QStringList newLines() const { return log.lines().mid(firstLine); }
    bool logged(const QString& line) const
    {
        const QStringList lines = newLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(QStringLiteral(" ") + line); });
    }
    bool loggedStart(const QString& start) const
    {
        const QStringList lines = newLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(start); });
    }

    Log& log = Log::instance();
    bool logging = Log::instance().logging;
    qsizetype firstLine = Log::instance().lines().size();
};

TEST_F(FetchPolicyDownloadTest, ReferenceToAnotherLocalServiceIsNotFetchedButLogged)
{
    HttpTestServer admin; // the web folder's own host, on another port
    struct Case {
        const char* name;
        QString reference;
        QString expectedPath;
        QString refusedUrl;
    } cases[] = {
        {"the web folder's host on another port", admin.url(QStringLiteral("/admin/delete-all?confirm=yes")),
         docs() + QStringLiteral("delete-all"), admin.url(QStringLiteral("/admin/delete-all?confirm=yes"))},
        {"another name for the web folder's server",
         QStringLiteral("http://localhost:%1/base/a.jpg").arg(server.port()), docs() + QStringLiteral("a.jpg"),
         QStringLiteral("http://localhost:%1/base/a.jpg").arg(server.port())},
        {"user info in front of a local port", QStringLiteral("http://127.0.0.1:%1@127.0.0.1:%2/x.jpg").arg(server.port()).arg(admin.port()),
         docs() + QStringLiteral("x.jpg"), QStringLiteral("http://127.0.0.1:%1@127.0.0.1:%2/x.jpg").arg(server.port()).arg(admin.port())},
        {"a relative name that turns the host", QStringLiteral("@127.0.0.1:%1/x.jpg").arg(admin.port()),
         docs() + QStringLiteral("@127.0.0.1:%1/x.jpg").arg(admin.port()), QString()},
        {"a local file", QStringLiteral("file:///etc/passwd"), docs() + QStringLiteral("passwd"),
         QStringLiteral("file:///etc/passwd")},
    };
    // The last but one needs a web folder without its closing "/".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool turnsHost = c.refusedUrl.isEmpty();
        if (turnsHost)
            writeinistring(QStringLiteral("DOC_URL"), server.url(QString()));
        const QString refused = turnsHost ? server.url(QString()) + c.reference : c.refusedUrl;
        const int warnings = log.warningCount;

        EXPECT_EQ(finddocument(c.reference, false), c.expectedPath);
        EXPECT_TRUE(logged(refusedFetchLine(refused))) << newLines().join(u'\n').toStdString();
        EXPECT_EQ(log.warningCount, warnings + 1);
        writeinistring(QStringLiteral("DOC_URL"), server.url(QStringLiteral("/base/")));
    }
    EXPECT_EQ(admin.connectionCount(), 0);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(docsFiles().isEmpty()) << docsFiles().join(u' ').toStdString(); // no ".part" either
}

TEST_F(FetchPolicyDownloadTest, PrivateAddressOnAnotherPortIsRefusedBeforeAnyConnection)
{
    const QString reference = QStringLiteral("http://10.0.0.1:8080/a.jpg");
    EXPECT_EQ(finddocument(reference, false), docs() + QStringLiteral("a.jpg"));
    EXPECT_TRUE(logged(refusedFetchLine(reference)));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form.client().connected());
}

TEST_F(FetchPolicyDownloadTest, WebFoldersAreFetchedAndTheLocalNameHasNoQuery)
{
    HttpTestServer pairServer;
    writeinistring(QStringLiteral("DOC_URL_TRANSELATE_0_4"), pairServer.url(QStringLiteral("/w/")));
    writeinistring(QStringLiteral("DOC_URL_TRANSELATE_1_4"), path(QStringLiteral("four/")));
    pairServer.setHandler([](const QByteArray& head) { return HttpAnswer::withLength(200, "OK", "pair:" + head.split(' ').value(1)); });
    struct Case {
        QString reference;
        QString expectedPath;
        QByteArray expectedContent;
    } cases[] = {
        {server.url(QStringLiteral("/blomster/a.jpg?size=2&v=/x/y")), docs() + QStringLiteral("a.jpg"),
         "doc:/blomster/a.jpg?size=2&v=/x/y"},
        {pairServer.url(QStringLiteral("/w/c.jpg?v=4")), path(QStringLiteral("four/c.jpg")), "pair:/w/c.jpg?v=4"},
        // Elsewhere on the pair's host, by another route than the pair's.
        {pairServer.url(QStringLiteral("/other/d.jpg")), docs() + QStringLiteral("d.jpg"), "pair:/other/d.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        EXPECT_EQ(finddocument(c.reference, false), c.expectedPath);
        EXPECT_EQ(Sandbox::readFile(c.expectedPath), c.expectedContent);
    }
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(loggedStart(QStringLiteral("ADVARSEL:")));

    // A reference that ends in its folder names no file: nothing to fetch it into.
    const qsizetype before = server.requests().size();
    EXPECT_EQ(finddocument(server.url(QStringLiteral("/blomster/?list")), false), docs());
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(FetchPolicyDownloadTest, RedirectFromTheWebFolderToALocalServiceIsNotFollowed)
{
    HttpTestServer admin;
    const QString cases[] = {
        admin.url(QStringLiteral("/admin/delete-all?confirm=yes")),
        QStringLiteral("http://localhost:%1/base/a.jpg").arg(server.port()),
        QStringLiteral("http://10.0.0.1:8080/a.jpg"),
    };
    for (const QString& location : cases) {
        SCOPED_TRACE(location.toStdString());
        server.enqueue(HttpAnswer::withLength(302, "Found", "", {"Location: " + location.toUtf8()}));
        const qsizetype before = server.requests().size();

        EXPECT_FALSE(QFile::exists(finddocument(QStringLiteral("a.jpg"), false)));
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_TRUE(logged(refusedFetchLine(location))) << newLines().join(u'\n').toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(admin.connectionCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(docsFiles().isEmpty()) << docsFiles().join(u' ').toStdString();

    // Within the web folder's server a redirect is followed.
    server.enqueue(HttpAnswer::withLength(302, "Found", "", {"Location: /base/moved/a.jpg"}));
    EXPECT_EQ(Sandbox::readFile(finddocument(QStringLiteral("a.jpg"), false)), "doc:/base/moved/a.jpg");
}

// A service on this computer's port 80, which only root can listen on.
class DefaultPortTest : public FetchPolicyDownloadTest {
protected:
    void SetUp() override
    {
        try {
            local = std::make_unique<HttpTestServer>(nullptr, 80);
        } catch (const std::runtime_error&) {
            GTEST_SKIP() << "port 80 of 127.0.0.1 cannot be had here";
        }
        local->setHandler([](const QByteArray&) { return HttpAnswer::withLength(200, "OK", "local service"); });
    }
    std::unique_ptr<HttpTestServer> local;
};

TEST_F(DefaultPortTest, HostWithALocalAddressIsRefusedBeforeAnyConnection)
{
    struct Case {
        QString reference;
        QString address; // refused, empty when it depends on the name service
    } cases[] = {
        {QStringLiteral("http://127.0.0.1/a.jpg"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("http://localhost/a.jpg"), QString()},
        {QStringLiteral("http://[::ffff:127.0.0.1]/a.jpg"), QStringLiteral("::ffff:127.0.0.1")},
        {QStringLiteral("http://2130706433/a.jpg"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("http://0.0.0.0:80/a.jpg"), QStringLiteral("0.0.0.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        EXPECT_EQ(finddocument(c.reference, false), docs() + QStringLiteral("a.jpg"));
        if (c.address.isEmpty())
            EXPECT_TRUE(loggedStart(QStringLiteral("ADVARSEL: Henter ikke %1 (adressen ").arg(c.reference)));
        else
            EXPECT_TRUE(logged(refusedFetchLine(c.reference, c.address))) << newLines().join(u'\n').toStdString();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(local->connectionCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(docsFiles().isEmpty()) << docsFiles().join(u' ').toStdString();
}

TEST_F(DefaultPortTest, RedirectToALocalAddressOnTheDefaultPortIsNotFollowed)
{
    const QString location = local->url(QStringLiteral("/admin/delete-all"));
    server.enqueue(HttpAnswer::withLength(301, "Moved", "", {"Location: " + location.toUtf8()}));
    EXPECT_FALSE(QFile::exists(finddocument(QStringLiteral("a.jpg"), false)));
    EXPECT_TRUE(logged(refusedFetchLine(location, QStringLiteral("127.0.0.1")))) << newLines().join(u'\n').toStdString();
    EXPECT_EQ(local->connectionCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DefaultPortTest, KeptConnectionIsCheckedAgainBeforeItIsUsed)
{
    // The service was the web folder when the connection was made, and is no longer.
    writeinistring(QStringLiteral("DOC_URL"), local->url(QStringLiteral("/base/")));
    EXPECT_EQ(Sandbox::readFile(finddocument(QStringLiteral("a.jpg"), false)), "local service");
    ASSERT_TRUE(form.client().connected());
    writeinistring(QStringLiteral("DOC_URL"), server.url(QStringLiteral("/base/")));

    const QString reference = local->url(QStringLiteral("/b.jpg"));
    EXPECT_FALSE(QFile::exists(finddocument(reference, false)));
    EXPECT_TRUE(logged(refusedFetchLine(reference, QStringLiteral("127.0.0.1"))));
    EXPECT_EQ(local->requests().size(), 1);
    EXPECT_FALSE(form.client().connected());
    EXPECT_TRUE(messages.isEmpty());
}

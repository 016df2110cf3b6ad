#pragma once

#include "cvxSiteGenerator.h"

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

namespace cvxPublishTest {

// Small pictures standing in for the program's own, one colour per name.
[[nodiscard]] QImage testPicture(const QString& name);

// A generator writing into folder, with the test pictures and every existing file replaced.
[[nodiscard]] std::unique_ptr<cvxSiteGenerator> generator(const QString& folder, const cvxPublishFields& fields);

// SQLite site fields: database "films" (a file of include/ named after it), table "cvx_movies", code "s3cret", posters
// "posters".
[[nodiscard]] cvxPublishFields sqliteFields();

// Runs the php command-line program on a script; output, and exit code through the pointer.
[[nodiscard]] QByteArray php(const QString& script, int* exitCode = nullptr, const QStringList& options = {});

// The SQLite database file of a generated site, named as PHP reads its configuration.
[[nodiscard]] QString sqliteFile(const QString& root);

// PHP's built-in web server on 127.0.0.1 serving a folder, stopped when the test ends. With workers above 1 it
// answers that many requests at once, as a site's host does.
class PhpServer
{
public:
    explicit PhpServer(const QString& root, const QStringList& options = {}, int workers = 1);
    ~PhpServer();
    [[nodiscard]] bool running() const { return m_port != 0; }
    [[nodiscard]] QString url(const QString& path = {}) const;
    [[nodiscard]] QByteArray errors();

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

struct Answer
{
    int status = 0;
    QByteArray statusLine;
    QByteArray head; // status line and header lines
    QByteArray body;
    [[nodiscard]] QJsonObject json() const;
    // The value of a header line, empty when there is none.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

// One request through curl; a non-empty body is sent as JSON unless another content type is given.
[[nodiscard]] Answer curl(const QString& method, const QString& url, const QByteArray& body = {},
                          const QString& contentType = QStringLiteral("application/json"));

// A POST to the site's API with a JSON body.
[[nodiscard]] Answer api(const PhpServer& server, const QString& service, const QJsonObject& body);

} // namespace cvxPublishTest

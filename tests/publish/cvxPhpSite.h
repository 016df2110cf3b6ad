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

// PHP's built-in web server on 127.0.0.1 serving a folder, stopped when the test ends.
class PhpServer
{
public:
    explicit PhpServer(const QString& root, const QStringList& options = {});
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
    QByteArray body;
    [[nodiscard]] QJsonObject json() const;
};

// One request through curl; a non-empty body is sent as JSON unless another content type is given.
[[nodiscard]] Answer curl(const QString& method, const QString& url, const QByteArray& body = {},
                          const QString& contentType = QStringLiteral("application/json"));

// A POST to the site's API with a JSON body.
[[nodiscard]] Answer api(const PhpServer& server, const QString& service, const QJsonObject& body);

} // namespace cvxPublishTest

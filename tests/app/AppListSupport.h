#pragma once

#include "Window1.h"
#include "cvxTestEnvironment.h"
#include "cvxWindow1Parts.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTableView>

#include <string>

namespace cvxAppTest {

// The titles of the list's films, as the sqlite3 shell reads them by the rows' IDs.
inline std::string listedTitles(Window1* w, const QString& database)
{
    const QAbstractItemModel* model = cvxWindow1Parts::LBListe(w)->model();
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << QString::number(model->data(model->index(row, 0), Qt::UserRole).toLongLong());
    if (ids.isEmpty())
        return {};
    return cvxTest::sqliteShell(
               database,
               QStringLiteral("SELECT TitreVF FROM films WHERE ID IN (%1) ORDER BY TitreVF;").arg(ids.join(u',')))
        .trimmed()
        .split(u'\n')
        .join(u',')
        .toStdString();
}

} // namespace cvxAppTest

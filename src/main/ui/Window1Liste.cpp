#include "Window1.h"

#include "CommunGlobals.h"
#include "CommunTextes.h"
#include "MPrefsListe.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmListRow.h"
#include "cvxStatusBar.h"
#include "cvxTexts.h"
#include "lsCommuns.h"

#include <QStandardItemModel>
#include <QTableView>

namespace {

constexpr int kTagRole = Qt::UserRole;

} // namespace

void Window1::InitialiseLBListe()
{
    auto* model = qobject_cast<QStandardItemModel*>(LBListe->model());
    ChampsModeListe = MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kColonnes).toStringList();
    model->clear();
    model->setColumnCount(int(ChampsModeListe.size()));
    model->setHorizontalHeaderLabels(ChampsModeListe);
}

void Window1::LBListeMiseAJour(const cvxDBSearch& search)
{
    auto* model = qobject_cast<QStandardItemModel*>(LBListe->model());
    model->removeRows(0, model->rowCount());
    if (!Commun::currentDB)
        return;
    QList<cvxFilmListRow> rows;
    Commun::currentDB->SelectAndFillList(rows, ChampsModeListe, &search);
    for (const cvxFilmListRow& row : rows) {
        QList<QStandardItem*> cells;
        for (const QString& text : row.cells)
            cells.append(new QStandardItem(text));
        if (!cells.isEmpty())
            cells.first()->setData(row.id, kTagRole);
        model->appendRow(cells);
    }
}

void Window1::MaJCompteurs()
{
    const qint64 inList = LBListe->model()->rowCount();
    Commun::gNbDVDBase = Commun::currentDB && !Commun::gPreferencesIncorrectes ? Commun::currentDB->CountAll() : 0;
    StatusBar->setLeftMessage(Commun::LibelleDynamique(lsCommuns::kCompteursBarreEtat(), QString::number(inList),
                                                       QString::number(Commun::gNbDVDBase)));
}

void Window1::LBListe_Change() {}

void Window1::LBListe_DoubleClick() {}

void Window1::LBListeMettreAJourFilm(const cvxDBRecord& rec, int row)
{
    QAbstractItemModel* model = LBListe->model();
    if (row < 0) {
        row = model->rowCount();
        if (!model->insertRow(row))
            return;
        model->setData(model->index(row, 0), rec.ID, kTagRole);
    }
    for (int column = 0; column < ChampsModeListe.size() && column < model->columnCount(); ++column) {
        const QString& key = ChampsModeListe.at(column);
        if (key.isEmpty())
            continue;
        const QString text = key == QLatin1String("ID") ? QString::number(rec.ID)
                                                        : cvxDatabase::FormatField(key, rec.GetValue(key).toString());
        model->setData(model->index(row, column), text);
    }
}

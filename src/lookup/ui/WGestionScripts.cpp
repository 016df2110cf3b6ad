#include "WGestionScripts.h"

#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "cvxScriptCatalogue.h"
#include "cvxTexts.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lsRechercheInternet.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

WGestionScripts* WGestionScripts::instance()
{
    static QPointer<WGestionScripts> window;
    if (!window)
        window = new WGestionScripts;
    return window;
}

WGestionScripts::WGestionScripts()
{
    setObjectName(QStringLiteral("WGestionScripts"));
    setWindowTitle(QStringLiteral("Cinovaxel"));
    setModal(true);
    setFixedSize(600, 400);
    Canvas1 = new cvxCanvas(this);
    Canvas1->setGeometry(20, 20, 48, 48);
    Canvas1->setBackdrop(cvxPictures::download48());
    LBListeScripts = new QTreeWidget(this);
    LBListeScripts->setObjectName(QStringLiteral("LBListeScripts"));
    LBListeScripts->setGeometry(20, 80, 560, 260);
    LBListeScripts->setRootIsDecorated(false);
    LBListeScripts->setHeaderLabels({QStringLiteral(" "), lsPrincipal::kAction(),
                                     cvxTexts::lookup("lsSiteWeb.kNom", "Name"),
                                     lsRechercheInternet::kInstalle(),
                                     lsRechercheInternet::kDisponible()});
    LBListeScripts->header()->resizeSection(kColCoche, 30);
    PBAnnuler = new QPushButton(lsCommuns::kFermer(), this);
    PBAnnuler->setObjectName(QStringLiteral("PBAnnuler"));
    PBAnnuler->setGeometry(480, 355, 100, 28);
    connect(PBAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

void WGestionScripts::AddProposal(const cvxScriptProposal& proposal)
{
    auto* row = new QTreeWidgetItem(LBListeScripts);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(kColCoche, proposal.ticked ? Qt::Checked : Qt::Unchecked);
    row->setText(kColAction, proposal.actionText());
    row->setData(kColAction, Qt::UserRole, proposal.actionText());
    row->setText(kColNom, proposal.name);
    row->setText(kColInstalle, proposal.installedColumn());
    row->setText(kColDisponible, proposal.offeredColumn());
}

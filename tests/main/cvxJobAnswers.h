#pragma once

#include "MErreurs.h"
#include "WEditionMultiple.h"
#include "WSortirFilm.h"
#include "WSuppDefinitive.h"
#include "cvxShowWatch.h"
#include "cvxTextField.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

namespace cvxTest {

// What the user does in the job windows a run over films opens (the multiple edit, which writes
// "held" as the reference, the take-out and the delete for good); every message box and error
// window is counted with its text, and closed.
class JobAnswers
{
public:
    // windowShown runs as the job window shows, before OK; runBegun once its OK has started the run.
    explicit JobAnswers(bool deleteForGood = false, std::function<void()> windowShown = {},
                        std::function<void(QWidget* job)> runBegun = {})
        : mWatch([this, deleteForGood, windowShown = std::move(windowShown),
                  runBegun = std::move(runBegun)](QWidget* shown) {
            if (auto* edit = qobject_cast<WEditionMultiple*>(shown)) {
                QTimer::singleShot(0, edit, [edit, windowShown, runBegun] {
                    if (windowShown)
                        windowShown();
                    edit->EFReference->setText(QStringLiteral("held"));
                    edit->PBOK->click();
                    if (runBegun)
                        runBegun(edit);
                });
            } else if (auto* takeOut = qobject_cast<WSortirFilm*>(shown)) {
                QTimer::singleShot(0, takeOut, [takeOut, deleteForGood, windowShown, runBegun] {
                    if (windowShown)
                        windowShown();
                    if (deleteForGood)
                        takeOut->RBSupprimerDefinitivement->click();
                    takeOut->PBOK->click();
                    if (runBegun)
                        runBegun(takeOut);
                });
            } else if (auto* confirm = qobject_cast<WSuppDefinitive*>(shown)) {
                QTimer::singleShot(0, confirm, [confirm] { confirm->PBSupprimer->click(); });
            } else if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                told << QStringLiteral("box: ") + box->text();
                QTimer::singleShot(0, box, &QDialog::accept);
            } else if (shown->objectName() == u"WMessageErreur") {
                auto* ok = shown->findChild<QPushButton*>(QStringLiteral("PBOK"));
                told << QStringLiteral("error: ") + MErreurs::ErreurDetail;
                QTimer::singleShot(0, ok, &QPushButton::click);
            }
        })
    {
    }

    QStringList told;

private:
    cvxTest::ShowWatch mWatch;
};

} // namespace cvxTest

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class cvxTextField;
class cvxTopTitle;

// Asks the name under which a site template is saved as a new template. It checks the name's
// form only; whether such a template exists is the caller's question.
class wAjouterTemplate : public QDialog
{
    Q_OBJECT

public:
    explicit wAjouterTemplate(QWidget* parent = nullptr);

    // Shows a new dialog over the parent with the proposed name selected; the accepted name as
    // typed, or empty when the dialog was cancelled.
    [[nodiscard]] static QString ChoisirNomTemplate(QWidget* parent, const QString& propose);

    QString theResult;

    QPushButton* PBEnregistrer = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QLabel* STTitre1 = nullptr;
    cvxTextField* EFNomModele = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;

public slots:
    void PBEnregistrer_Action();
    void PBAnnuler_Action();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void EFNomModele_Open();
    bool m_closing = false;
};

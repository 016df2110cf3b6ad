#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The error window: stop icon, bold title, detail and the error's code, from MErreurs' values.
// Fixed size and no close box: only PBOK (or Return) closes it.
class WMessageErreur : public QDialog
{
    Q_OBJECT

public:
    explicit WMessageErreur(QWidget* parent = nullptr);

    QLabel* STTitre;
    QPushButton* PBOK;
    QWidget* Canvas1;
    QLabel* STDetail; // object name "STDétail"
    QLabel* STCode;

public slots:
    void reject() override; // Escape does nothing

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void STTitre_Open();
    void STDetail_Open();
    void STCode_Open();
    void PBOK_Action();
    void Canvas1_Paint();
};

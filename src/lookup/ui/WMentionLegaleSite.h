#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTextEdit;

// The DVDfr terms of use, shown before a DVDfr search until the user accepts them. The two
// addresses in the text open in the browser; OK records the consent.
class WMentionLegaleSite : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WMentionLegaleSite* instance(QWidget* parent = nullptr);

    // The two addresses that the terms text holds and the notice links.
    [[nodiscard]] static QString AdresseInfosLegales();
    [[nodiscard]] static QString AdresseLicensing();

    QTextEdit* EFLicence = nullptr;
    QPushButton* PBOK = nullptr;

    // Character offsets of the two addresses in the text; each end is just past the address.
    qint64 beginLienInfosLegales = 0;
    qint64 endLienInfosLegales = 0;
    qint64 beginLienLicensing = 0;
    qint64 endLienLicensing = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WMentionLegaleSite(QWidget* parent);

    void EFLicence_Open();
    bool EFLicence_MouseDown(int x, int y);
    void PBOK_Action();
};

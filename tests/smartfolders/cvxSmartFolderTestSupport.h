#pragma once

#include "ContainerSmartFolder.h"
#include "MPref2.h"
#include "WSmartFolder.h"
#include "cvxDBSearch.h"
#include "cvxDarkGrab.h"
#include "cvxSavedSearchFile.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace cvxSmartFolderTest {

// What xmllint finds at an XPath in a file, and its exit code.
inline QString xpath(const QString& file, const QString& expression, int* exitCode = nullptr)
{
    QString out = QString::fromUtf8(
        cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file}, exitCode));
    // xmllint ends its answer with a line end.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

// A search as one line: its name, operator, out-films switch and criteria.
inline std::string criteria(const cvxDBSearch& s)
{
    QStringList out;
    for (qint64 i = 0; i < s.numberOfItem; ++i) {
        const auto n = size_t(i);
        out << s.itemType[n] + u'/' + s.item[n] + u'/' + s.itemOperator[n] + u'/' + s.firstValue[n] + u'/' +
                   s.secondValue[n];
    }
    return QString(s.name + u'|' + s.logicalOperator + u'|' + (s.includeOut ? u'1' : u'0') + u'|' + out.join(u';'))
        .toStdString();
}

// A settings store with one default profile holding the date format and the out-films setting.
inline void useProfile(const QString& dateFormat = QStringLiteral("JJ/MM/AAAA"), bool afficherSorties = false)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("preferences_generales/format_dates"), dateFormat);
    profile.insert(QStringLiteral("preferences_generales/afficher_sorties"), afficherSorties);
    (void)MPref2::PreferencesRemoveProfilTable(QStringLiteral("Films"));
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
}

// Runs the editor on a search as the main window does, acting through its controls: each step runs
// once the editor is the modal window again; message boxes get the given answers in turn (their
// first button when none is left) and their texts are kept.
struct Session
{
    QList<std::function<void(WSmartFolder*)>> steps;
    QStringList answers;
    QStringList messages;
    QString folder;
    QStringList sidePanelNames;
    int ownRow = -1;
    bool leftOpen = false;

    qint64 run(cvxDBSearch& search)
    {
        bool busy = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
                QAbstractButton* chosen = box->buttons().value(0);
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == answer)
                        chosen = b;
                if (chosen)
                    chosen->click();
                return;
            }
            auto* editor = qobject_cast<WSmartFolder*>(modal);
            if (!editor || busy)
                return;
            busy = true;
            // The step runs outside this timer's slot: Qt fires no timer again while its slot runs,
            // and a step may wait on a message box.
            QTimer::singleShot(0, editor, [&, editor] {
                if (steps.isEmpty()) {
                    leftOpen = true;
                    editor->PBAnnuler->click();
                } else {
                    steps.takeFirst()(editor);
                }
                busy = false;
            });
        });
        timer.start(10);
        WSmartFolder* editor = WSmartFolder::instance();
        if (!folder.isEmpty())
            editor->dossierRecherches = folder;
        return editor->Recherche(nullptr, search, sidePanelNames, ownRow);
    }
};

} // namespace cvxSmartFolderTest

// A saved-search file for the search, under its name in the folder.
inline bool cvxSavedSearchFile_write(const QString& folder, const cvxDBSearch& search)
{
    return cvxSavedSearchFile::Write(cvxSavedSearchFile::FilePath(folder, search.name), search, QStringLiteral("1"))
        .isEmpty();
}

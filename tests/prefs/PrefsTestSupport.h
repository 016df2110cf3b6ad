#pragma once

#include "MPref2.h"
#include "MPref2Profils.h"
#include "MPrefsListe.h"
#include "cvxDialogAnswer.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace cvxPrefsTest {

// A data folder of the test's own, with the settings and list-settings stores started.
inline void initPrefs()
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    MPrefsListe::PrefsListeInit();
}

inline QString fichierPrefs()
{
    return QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QLatin1String(MPref2::kNomFichierPreferences));
}

inline QString fichierListe()
{
    return QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(MPrefsListe::kNomFichier);
}

// A SQLite profile with its own new database file.
inline void creerProfil(const QString& nom)
{
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesCreateProfil(nom, QStringLiteral("RealSQL"), {}, &erreur))
        << erreur.message.toStdString();
}

// What xmllint reads at a path of a file: the string value of the expression.
inline QString xpath(const QString& file, const QString& expression)
{
    int code = -1;
    const QByteArray out =
        cvxTest::runProgram(QStringLiteral("xmllint"),
                            {QStringLiteral("--xpath"), QStringLiteral("string(%1)").arg(expression), file}, &code);
    return QString::fromUtf8(out).trimmed();
}

// Answers each modal window as it appears (message boxes, the error window), in the event loop
// of whatever shows it.
class Modals
{
public:
    using Answer = std::function<void(QWidget*)>;

    explicit Modals(Answer answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!m_readiness.ready(modal))
                modal = nullptr;
            if (!modal || modal == m_current || modal->objectName() == u"WPrefs3") {
                if (!modal)
                    m_current = nullptr;
                return;
            }
            m_current = modal;
            seen.append(modal->objectName());
            m_answer(modal);
        });
        m_timer.start(10);
    }

    QStringList seen;

private:
    Answer m_answer;
    cvxTest::ModalReadiness m_readiness;
    QTimer m_timer;
    // Guarded: a dialog made right after another one may take its address.
    QPointer<QWidget> m_current;
};

} // namespace cvxPrefsTest

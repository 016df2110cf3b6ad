#pragma once

#include "cvxBuildInfo.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class cvxCanvas;

// The splash window shown while the program starts: the logo, the version, the rights notice and
// the step under way. It offers nothing to press.
class WAbout : public QDialog
{
    Q_OBJECT

public:
    // The one splash window of the run, made and shown on first use.
    [[nodiscard]] static WAbout* instance();
    // A splash window of a build; instance() makes the running program's.
    explicit WAbout(const cvxBuildInfo& build = {});
    // Closes and releases it when there is one.
    static void closeInstance();
    // Shows it and lets it paint once before going on: until the display's first exposure is
    // answered the window is an empty black frame. User input waits meanwhile; a splash that the
    // display never exposes (another desktop, started minimized) is waited for only a moment.
    void showPainted();

    QLabel* StaticText3 = nullptr;
    // Shown while the films are read (up to their count) and while the scripts are checked (as a
    // bar without a known end).
    QProgressBar* PBProgression = nullptr;
    QLabel* STProgression = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText1 = nullptr;
    cvxCanvas* CLogo = nullptr;

    // Shows a step at once, without waiting for the event loop.
    void setStep(const QString& text, bool busy);
    // The same with the bar shown from 0 to maximum, and the bar moved on at once.
    void setProgressStep(const QString& text, qint64 maximum);
    void setProgressValue(qint64 value);

private:
    void StaticText1_Open();
    void CLogo_Open();

    static constexpr qint64 kFrameMilliseconds = 16;

    cvxBuildInfo m_version;
    QElapsedTimer m_barPainted;
    // The bar has moved since its step was set.
    bool m_barMoved = false;
};

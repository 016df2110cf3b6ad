#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class cvxCanvas;

// The splash window shown while the program starts: the logo, the version and the step under way.
class WAbout : public QWidget
{
    Q_OBJECT

public:
    // The one splash window of the run, made on first use.
    [[nodiscard]] static WAbout* instance();
    // Closes and releases it when there is one.
    static void closeInstance();

    cvxCanvas* CLogo = nullptr;
    QLabel* STVersion = nullptr;
    QLabel* STProgression = nullptr;
    // A maximum of 0 shows a bar without a known end.
    QProgressBar* PBProgression = nullptr;

    // Shows a step at once, without waiting for the event loop.
    void setStep(const QString& text, bool busy);

private:
    WAbout();
    void CLogo_Open();
};

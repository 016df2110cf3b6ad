#pragma once

// What the film list's first fill needs of the start-up, which the application object runs above
// the main window in the build: the splash's progress and the end of the start-up. The
// application implements it and hands it to the main window once (Window1::setLancement).
class cvxLancement
{
public:
    virtual ~cvxLancement() = default;

    // True while the start-up splash is shown.
    [[nodiscard]] virtual bool LancementEnCours() const = 0;
    // The splash says the database is being opened, with a bar from 0 to the films to read.
    virtual void SplashOuvertureBase(qint64 films) = 0;
    // The splash's bar at that many films read.
    virtual void SplashProgression(qint64 films) = 0;
    // The end of the start-up: the scripts check, the main window shown, the splash closed, the
    // backup reminder. The start-up is over afterwards.
    virtual void FinLancement() = 0;
};

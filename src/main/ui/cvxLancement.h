#pragma once

#include <QtGlobal>

// What the film list's first fill needs of the start-up, which the application object runs above
// the main window in the build: the splash's progress while the films are read. The application
// implements it and hands it to the main window once (Window1::setLancement); the fill returns to
// it, which runs the start-up's later steps.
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
};

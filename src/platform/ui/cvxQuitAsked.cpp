#include "cvxQuitAsked.h"

namespace cvxQuitAsked {

namespace {

bool pending = false;

} // namespace

void Begin()
{
    pending = true;
}

void End()
{
    pending = false;
}

bool Pending()
{
    return pending;
}

} // namespace cvxQuitAsked

/*
 * Makes the detail pane's web view as a child of the given parent.
 */
#include "cvxDetailWebPlugin.h"

#include "cvxDetailWebView.h"

cvxDetailWeb* cvxDetailWebPlugin::create(QWidget* parent)
{
    return new cvxDetailWebView(parent);
}

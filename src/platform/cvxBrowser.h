#pragma once

class QUrl;

// Hands a web address to the user's browser: the program named by the BROWSER environment
// variable when it is set (the first of its ':'-separated entries), else the desktop's handler.
// Only http and https addresses are opened; any other is refused with false.
namespace cvxBrowser {

bool openUrl(const QUrl& url);

} // namespace cvxBrowser

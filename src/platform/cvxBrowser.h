#pragma once

class QUrl;

// Every address the program opens goes through here, so that all of them reach the same browser.
namespace cvxBrowser {

// Hands a web address to the user's browser: the program named by the BROWSER environment
// variable when it is set (the first of its ':'-separated entries), else the desktop's handler.
// Only http and https addresses are opened; any other is refused with false.
bool openUrl(const QUrl& url);

// A link that may be a web address (opened as openUrl does), a local file or a mail address,
// which go to the application the desktop gives them.
bool openLink(const QUrl& url);

} // namespace cvxBrowser

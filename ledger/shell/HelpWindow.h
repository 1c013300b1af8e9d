#pragma once
// The help page in a window of the program's own, for a machine with no web
// browser: Qt's text browser draws the page, so the help can be read
// wherever the program runs.
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace nv {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `page` is the help page's path; the window takes its title from the page.
    explicit HelpWindow(const QString& page, QWidget* parent = nullptr);

    QTextBrowser* Text() const { return text_; }

private:
    QTextBrowser* text_ = nullptr;
};

// The web browser a page would open in: a program named by $BROWSER, one of
// the common browsers, or one a desktop entry names for HTML pages, found on
// PATH (an opener alone, xdg-open, is no browser). Empty when there is none.
QString FindBrowser();

} // namespace nv

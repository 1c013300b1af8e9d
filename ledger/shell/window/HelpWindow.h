#pragma once
// The help page in a window of the program's own, for a machine with no web
// browser: Qt's text browser draws the page, so the help can be read
// wherever the program runs.
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QTextBrowser;

namespace nv {

// The help page, in the share folder.
inline constexpr const char* kHelpPage = "HELP/補助簿補足説明.htm";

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

// Help as the menu opens it: the page in the first of places that has it
// (ResourcePlaces of kHelpPage), through the desktop's opener where a
// browser is installed, else in help (made on first need); a page in none
// is said with the places looked in and what to do.
void OpenHelpPage(QWidget* parent, QPointer<HelpWindow>& help, const std::function<bool(const QUrl&)>& openUrl,
                  const std::vector<std::string>& places);

} // namespace nv

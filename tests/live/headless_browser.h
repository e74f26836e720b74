#pragma once

// Debian's chromium, headless, driven over its DevTools protocol on the loopback address: open
// a page, evaluate script in it, take a picture of it. Nothing is downloaded; the browser
// reaches nothing but loopback addresses.

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>
#include <memory>

namespace tavrix::test {

class HeadlessBrowser {
  public:
    // The system's browser, or an empty string when there is none.
    static QString Program();

    HeadlessBrowser();
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Whether the browser came up and a page is attached; Diagnostics says why not.
    bool Ready() const { return page_ && page_->isValid(); }
    QString Diagnostics() const { return diagnostics_; }

    bool Open(const QString& url, int timeoutMs = 20000);
    // The value of a script expression (returned by value); null on an exception or time-out.
    QJsonValue Evaluate(const QString& expression, int timeoutMs = 10000);
    // Waits until the expression is true.
    bool WaitFor(const QString& expression, int timeoutMs = 20000);
    // The page as a PNG file.
    bool Screenshot(const QString& path);

  private:
    QJsonObject Call(QWebSocket& socket, const QString& method, const QJsonObject& params,
                     int timeoutMs);

    QTemporaryDir profile_;
    QProcess process_;
    quint16 port_ = 0;
    std::unique_ptr<QWebSocket> page_;
    int nextId_ = 1;
    QString diagnostics_;
};

}  // namespace tavrix::test

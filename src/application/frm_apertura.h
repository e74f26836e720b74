#pragma once

// The splash window shown at start-up: the logo, the name and the version. After a second it
// hands over to the main window and the test set-up dialog; a key or a click on its frame
// dismisses it sooner and hands over to the main window only.

#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace tavrix {

class frm_apertura : public QWidget {
    Q_OBJECT

  public:
    explicit frm_apertura(QWidget* parent = nullptr);

    float SplashSeconds() const { return splashSeconds_; }

  signals:
    // Raised once, after the splash has closed; the timer path raises both, in this order.
    void showMainWindow();
    void showSetupDialog();

  public slots:
    void SplashTick();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Dismiss(bool withSetupDialog);

    QFrame* Frame1;
    QLabel* imgLogo;
    QLabel* Label1;
    QLabel* lblProductName;
    QLabel* lblCompanyProduct;
    QLabel* lblVersion;
    QTimer* Timer1;

    float splashSeconds_ = 0;
    bool frameArmed_ = false;  // a press on the frame that a release will complete
    bool handedOver_ = false;
};

}  // namespace tavrix

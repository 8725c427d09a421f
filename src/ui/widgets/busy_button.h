#pragma once
// A push button that can show it is working: a small spinner turns where its icon stands and its
// text changes (for a save button: "Saxlanılır..."). While busy the button is disabled.
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QIcon>
#include <QPushButton>

namespace dersova {

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &text = {}, QWidget *parent = nullptr);
    BusyButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    // On: remembers the text, icon and enabled state, disables the button and shows the spinner
    // with `busyText`. Off: puts them back.
    void setBusy(bool busy, const QString &busyText = QStringLiteral("Saxlanılır..."));
    bool isBusy() const { return m_busy; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void paintFrame();

    bool m_busy = false;
    QString m_idleText;
    QIcon m_idleIcon;
    QSize m_idleIconSize;
    bool m_idleEnabled = true;
    QBasicTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace dersova

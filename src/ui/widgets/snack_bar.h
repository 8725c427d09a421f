#pragma once
// Snack bars: short messages at the bottom centre of a window that hide by themselves.
// Bars for the same window queue and show one after another.
#include <QFrame>
#include <QString>

#include <optional>

class QLabel;

namespace dersova {

enum class SnackKind { success, error, warning, info };

class SnackBar : public QFrame
{
    Q_OBJECT
public:
    struct Shown {
        QString text;
        SnackKind kind;
        int durationMs;
    };

    // Green (0xFF15803D), red (0xFFDC2626), amber (0xFFB45309) or indigo (0xFF6366F1, info) bar
    // with white text, in the window of `anyWidgetInWindow`.
    static void success(QWidget *anyWidgetInWindow, const QString &text, int durationMs = 3000);
    static void error(QWidget *anyWidgetInWindow, const QString &text, int durationMs = 3000);
    static void warning(QWidget *anyWidgetInWindow, const QString &text, int durationMs = 3000);
    static void info(QWidget *anyWidgetInWindow, const QString &text, int durationMs = 3000);
    static void showMessage(QWidget *anyWidgetInWindow, SnackKind kind, const QString &text, int durationMs = 3000);

    // The last bar asked for, anywhere (also when it still waits in the queue).
    static std::optional<Shown> lastShown();
    static void clearLastShown();
    // The bar showing now in the window of `anyWidgetInWindow`, or null.
    static SnackBar *current(QWidget *anyWidgetInWindow);

    QString text() const;
    SnackKind kind() const { return m_kind; }
    static const char *kindName(SnackKind kind);  // "success", "error", "warning", "info"

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    SnackBar(QWidget *window, SnackKind kind, const QString &text);
    friend class SnackBarHost;

    SnackKind m_kind;
    QLabel *m_text;
};

} // namespace dersova

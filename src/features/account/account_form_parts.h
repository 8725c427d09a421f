#pragma once
// Parts shared by the account dialogs: a labelled input with helper and error lines, the red
// error box, the dialog header and the eye button of a hidden input.
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

class QAction;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace dersova {
class ProgressRing;
}

namespace dersova::account {

class LabeledInput : public QWidget {
    Q_OBJECT
public:
    LabeledInput(const QString &label, const QString &objectName, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setHelper(const QString &text);
    // An empty text clears the error (and shows the helper again).
    void setError(const QString &text);
    QString error() const { return m_error->isVisible() ? m_error->text() : QString(); }
    QLabel *errorLabel() const { return m_error; }
    // Makes the input hidden with an eye action at its end ("Göstər" / "Gizlət").
    QAction *addVisibilityToggle();
    QAction *addLeadingIcon(const QString &iconName);

private:
    QLineEdit *m_edit;
    QLabel *m_helper;
    QLabel *m_error;
};

// The red box with an error icon shown above the buttons; hidden while its text is empty.
class ErrorBox : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBox(const QString &objectName, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

private:
    QLabel *m_text;
};

// Icon in a brand-tinted square, title, subtitle and a close button; returns the close button.
QToolButton *addDialogHeader(QWidget *dialog, QBoxLayout *layout, const QString &iconName,
                             const QString &title, const QString &subtitle, const QString &subtitleObjectName = {});

// The row under a dialog form: "Ləğv et", a small progress ring shown while busy, and the filled
// submit button with its icon. Adds the row to `layout`.
struct DialogButtons {
    QPushButton *cancel;
    ProgressRing *ring;
    QPushButton *submit;
};
DialogButtons addDialogButtons(QBoxLayout *layout, const QString &submitText, const QString &submitIcon,
                               const QString &cancelObjectName, const QString &submitObjectName);

// A coloured, tinted note box (amber, indigo ...) with an icon and wrapping text.
QFrame *makeNote(const QString &iconName, const QString &text, const QColor &color, const QString &objectName);

// A coloured bar at the bottom of the window for the given time (success green, error red ...).
void showBar(QWidget *anchor, const QString &text, const QColor &color, int durationMs);

} // namespace dersova::account

#pragma once
// Support contacts under the sign-in form: a thin line, the caption and three contact lines.
// Phone and e-mail open with the system on click and are copied on a long press.
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QTimer;

namespace dersova {

class SupportFooter : public QWidget {
    Q_OBJECT
public:
    // Values default to the build settings.
    explicit SupportFooter(QWidget *parent = nullptr);
    SupportFooter(QString phone, QString email, QString person, QWidget *parent = nullptr);

    QString phone() const { return m_phone; }
    QString email() const { return m_email; }
    // "tel:" + the number without blanks; "mailto:" + the address.
    QUrl phoneUrl() const;
    QUrl emailUrl() const;

    static constexpr int longPressMs = 500;

Q_SIGNALS:
    // A contact was copied; the text is the confirmation shown in the green bar.
    void copied(const QString &confirmation);

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void applyColors();
    void onPhoneClicked();
    void onEmailClicked();
    void copy(const QString &value, const QString &what);

    QString m_phone;
    QString m_email;
    QString m_person;
    QWidget *m_line = nullptr;
    QLabel *m_caption = nullptr;
    QList<QWidget *> m_rows;
};

} // namespace dersova

#pragma once
// A stand-in for the sign-in page until the sign-in screen is plugged into the router:
// a centred card with the program's mark and name. It has no actions.
#include <QWidget>

class QLabel;

namespace dersova {

class PendingSignInPage : public QWidget
{
    Q_OBJECT
public:
    explicit PendingSignInPage(QWidget *parent = nullptr);

private:
    void refreshIcon();
    QLabel *m_icon;
};

} // namespace dersova

#include "ui/widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSlider>
#include <QWidget>

namespace dersova {

namespace {

// One filter for the whole program. An unfocused input's wheel event is marked ignored and
// swallowed: QApplication then offers it to the parents (the scroll area scrolls), while the
// input itself never sees it.
class WheelFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->hasFocus()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

WheelFilter *filter()
{
    static QPointer<WheelFilter> instance;
    if (!instance)
        instance = new WheelFilter(QCoreApplication::instance());
    return instance;
}

// Scroll bars are left alone: they never take the focus and must keep scrolling.
bool isGuardable(QWidget *w)
{
    return qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QSlider *>(w);
}

} // namespace

void guardWheel(QWidget *input)
{
    if (!input || !isGuardable(input) || input->property("wheelGuarded").toBool())
        return;
    input->setProperty("wheelGuarded", true);
    input->setFocusPolicy(Qt::StrongFocus);
    input->installEventFilter(filter());
}

void guardWheelInChildren(QWidget *root)
{
    if (!root)
        return;
    guardWheel(root);
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *w : children)
        guardWheel(w);
}

} // namespace dersova

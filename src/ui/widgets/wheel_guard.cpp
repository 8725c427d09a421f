#include "ui/widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSlider>
#include <QWheelEvent>
#include <QWidget>

namespace dersova {

namespace {

// One filter for the whole program. An unfocused input never sees the wheel: the nearest
// scroll area around it gets the event instead (the form scrolls), or, with none, the event is
// left ignored for the parents.
class WheelFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (w->hasFocus())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                QWidget *viewport = area->viewport();
                QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                                      wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                      wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
                QCoreApplication::sendEvent(viewport, &forwarded);
                wheel->setAccepted(forwarded.isAccepted());
                return true;
            }
        }
        wheel->ignore();
        return true;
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

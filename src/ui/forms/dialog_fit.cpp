#include "ui/forms/dialog_fit.h"

#include "ui/forms/record_form_dialog.h"

#include <QEvent>
#include <QScreen>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace dersova {

namespace {

class HeightFitter : public QObject {
public:
    explicit HeightFitter(QWidget *dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The layout handles the request first; the height is fitted once it has.
        if (watched == m_dialog && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
            && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] { fit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        m_pending = false;
        QLayout *layout = m_dialog ? m_dialog->layout() : nullptr;
        if (!layout)
            return;
        const int width = m_dialog->width();
        const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                       : layout->totalSizeHint().height();
        const int height = qBound(m_dialog->minimumHeight(), needed, m_dialog->maximumHeight());
        if (height != m_dialog->height())
            m_dialog->resize(width, height);
    }

    QPointer<QWidget> m_dialog;
    bool m_pending = false;
};

// Cuts the dialog to its room when it is about to be shown: the event filter sees the Show event
// before the dialog's own showEvent, which centres it over its parent with the new size.
class WindowFitter : public QObject {
public:
    explicit WindowFitter(QWidget *dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && m_dialog) {
            const QSize room = dialogRoom(m_dialog);
            const QSize size = m_dialog->size().boundedTo(room);
            if (size != m_dialog->size())
                m_dialog->resize(size.expandedTo(m_dialog->minimumSize()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_dialog;
};

} // namespace

void fitHeightToContent(QWidget *dialog)
{
    new HeightFitter(dialog);
}

QSize dialogRoom(const QWidget *dialog)
{
    const QSize margins(2 * kWindowMargin, 2 * kWindowMargin);
    const QWidget *parent = dialog->parentWidget();
    if (const QWidget *window = parent ? parent->window() : nullptr; window && window->isVisible())
        return (window->size() - margins).expandedTo(QSize(1, 1));
    if (const QScreen *screen = dialog->screen())
        return (screen->availableGeometry().size() - margins).expandedTo(QSize(1, 1));
    return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
}

void keepWithinWindow(QWidget *dialog)
{
    new WindowFitter(dialog);
}

void reserveRoomForErrors(RecordFormDialog *dialog, const char *fieldKey)
{
    dialog->showErrors(QStringLiteral("-\n-"), {{QString::fromLatin1(fieldKey), {QStringLiteral("-")}}});
    // The layouts keep their last size hints until asked again.
    for (QLayout *layout : dialog->findChildren<QLayout *>())
        layout->invalidate();
    if (dialog->layout())
        dialog->layout()->activate();
    const int tall = dialog->sizeHint().height();
    dialog->clearErrors();
    dialog->resize(dialog->width(), qMax(dialog->height(), tall + 8));  // the box's own frame
}

} // namespace dersova

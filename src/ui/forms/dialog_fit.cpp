#include "ui/forms/dialog_fit.h"

#include <QEvent>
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

} // namespace

void fitHeightToContent(QWidget *dialog)
{
    new HeightFitter(dialog);
}

} // namespace dersova

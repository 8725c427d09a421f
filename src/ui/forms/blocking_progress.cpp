/*
 * Puts up a modal spinner that stays until code ends it, with a scope guard that ties that end to
 * a block. The guard opens the dialog without blocking, and its destructor calls finish(), which
 * sets m_finished before done() so that a close event arriving from then on is let through.
 */
#include "ui/forms/blocking_progress.h"

#include "ui/theme/stylesheet.h"
#include "ui/widgets/progress_ring.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace dersova {

BlockingProgress::BlockingProgress(QWidget *parent, const QString &text)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("blockingProgress"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(14);
    layout->addWidget(new ProgressRing(40, this), 0, Qt::AlignCenter);
    if (!text.isEmpty()) {
        auto *line = new QLabel(text, this);
        line->setObjectName(QStringLiteral("blockingProgressText"));
        line->setAlignment(Qt::AlignCenter);
        setTextTone(line, TextTone::muted);
        layout->addWidget(line);
    }
}

void BlockingProgress::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    done(QDialog::Accepted);
}

void BlockingProgress::reject() {}

void BlockingProgress::closeEvent(QCloseEvent *event)
{
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

ScopedBlockingProgress::ScopedBlockingProgress(QWidget *parent, const QString &text)
    : m_dialog(new BlockingProgress(parent, text))
{
    m_dialog->open();
}

ScopedBlockingProgress::~ScopedBlockingProgress()
{
    // The pointer reads null when the parent was destroyed first and took the dialog with it, so
    // there is nothing left to end.
    if (m_dialog) {
        m_dialog->finish();
        m_dialog->deleteLater();
    }
}

} // namespace dersova

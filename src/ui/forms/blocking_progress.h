#pragma once
// A modal progress dialog the user cannot dismiss (a spinner and an optional line), shown while
// a step runs that the user must wait for (e.g. downloading a PDF).
//
// Esc, the title bar and close() do nothing: only finish() ends it. (Refusing in reject() also
// refuses close(), which goes through reject(); that is why the end goes through done().)
// ScopedBlockingProgress ends it however the step ends, exceptions included:
//   ScopedBlockingProgress progress(this);
//   file = co_await service->download(...);   // throws or not: the dialog goes away
#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;

namespace dersova {

class BlockingProgress : public QDialog {
    Q_OBJECT
public:
    explicit BlockingProgress(QWidget *parent = nullptr, const QString &text = {});

    // Closes the dialog (accepted). Safe to call more than once.
    void finish();
    bool isFinished() const { return m_finished; }

    // Refused: the user cannot dismiss it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_finished = false;
};

// Opens a BlockingProgress at construction and finishes (and deletes) it at destruction.
class ScopedBlockingProgress {
public:
    explicit ScopedBlockingProgress(QWidget *parent, const QString &text = {});
    ~ScopedBlockingProgress();
    ScopedBlockingProgress(const ScopedBlockingProgress &) = delete;
    ScopedBlockingProgress &operator=(const ScopedBlockingProgress &) = delete;

    BlockingProgress *dialog() const { return m_dialog; }

private:
    QPointer<BlockingProgress> m_dialog;
};

} // namespace dersova

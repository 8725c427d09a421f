#pragma once
// The list screen's parts tied to its state holder, beside AsyncStateView::bindTo():
//
//   bindToolbar(toolbar, controller);          // total pill and refresh button
//   bindEmptyToToolbar(stateView, toolbar);    // "nothing matches" under a search or filter
//   co_await confirmAndRemove(this, controller, texts, [repo, uuid] { return repo->remove(uuid); });
#include "core/lists/list_controller.h"
#include "ui/forms/confirm_dialog.h"
#include "ui/widgets/snack_bar.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace dersova {

class AsyncStateView;
class ListToolbar;

// The empty page follows the toolbar's search and filters: while they narrow the list it says
// that nothing matches, and its button clears them.
void bindEmptyToToolbar(AsyncStateView *view, ListToolbar *toolbar);

// The total pill shows the list's total() (0 until a list has loaded), and the refresh button
// asks the list again (retry()).
void bindToolbar(ListToolbar *toolbar, ListControllerBase *list);

// The texts of a removal: the question, and the bars after it.
struct RemovalTexts {
    QString title;         // "Fənni sil"
    QString question;      // the dialog's text
    QString noText;        // "Geri" or "Xeyr"
    QString done;          // the green bar, e.g. "Fənn silindi"; empty: no bar (the row's going says it)
    QString failedPrefix;  // the red bar is this followed by the failure's text, e.g. "Silmə alınmadı: "
};

// Asks (a red "Sil"), then runs remove() (a callable returning QCoro::Task<void>) through the
// list's mutate(), which reloads the list after a success and leaves it as it is after a failure;
// then the green or the red bar over `screen`. True when removed. Nothing is sent when the user
// says no, or when the screen went away while the question was open.
template<typename List, typename Remove>
QCoro::Task<bool> confirmAndRemove(QWidget *screen, List *list, RemovalTexts texts, Remove remove)
{
    QPointer<QWidget> guard(screen);
    QPointer<ListControllerBase> listGuard(list);
    const bool confirmed = co_await confirmDestructive(screen, texts.title, texts.question, texts.noText);
    if (!confirmed || !guard || !listGuard)
        co_return false;
    QCoro::Task<void> removal = remove();
    const Outcome<void> removed = co_await list->mutate(std::move(removal));
    if (guard) {
        if (removed) {
            if (!texts.done.isEmpty())
                SnackBar::success(guard, texts.done);
        } else {
            SnackBar::error(guard, texts.failedPrefix + removed.errorText());
        }
    }
    co_return removed.ok();
}

} // namespace dersova

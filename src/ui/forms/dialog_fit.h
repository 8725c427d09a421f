#pragma once
// Dialog sizes that fit where they open.
//
// - fitHeightToContent: keeps a dialog as tall as its content: when an error box or a field's
//   error line appears (or goes), the dialog grows (or shrinks) so nothing overlaps. A dialog
//   with an explicit minimum width does not get this from its layout, which leaves the minimum
//   size alone in that case.
// - dialogRoom / keepWithinWindow: a dialog is never larger than the window it opens over (less
//   a margin), or than the screen's free area when it has none; a taller form then scrolls its
//   body inside a window-sized dialog instead of running off the window.
// - reserveRoomForErrors: a form that opens as tall as its fields keeps room for its error box,
//   so that a refusal shows without the dialog growing under the user's eyes.
#include <QSize>

class QWidget;

namespace dersova {

class RecordFormDialog;

void fitHeightToContent(QWidget *dialog);

// The largest size the dialog may take: its parent window's size less kWindowMargin on each side,
// else the screen's available area less the same margins.
static constexpr int kWindowMargin = 20;
QSize dialogRoom(const QWidget *dialog);
// From now on the dialog, each time it is shown, is first cut to its room (before it is placed, so
// it opens centred over the window).
void keepWithinWindow(QWidget *dialog);

// Makes the dialog (not shown yet) as tall as its content with the error box holding two lines
// and a field showing an error, so that neither makes it grow later.
void reserveRoomForErrors(RecordFormDialog *dialog, const char *fieldKey);

} // namespace dersova

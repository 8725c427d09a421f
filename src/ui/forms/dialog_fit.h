#pragma once
// Keeps a dialog as tall as its content: when an error box or a field's error line appears (or
// goes), the dialog grows (or shrinks) so nothing overlaps. A dialog with an explicit minimum
// width does not get this from its layout, which leaves the minimum size alone in that case.
class QWidget;

namespace dersova {

void fitHeightToContent(QWidget *dialog);

} // namespace dersova

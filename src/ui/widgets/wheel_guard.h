#pragma once
// Drop-downs, spin boxes, date edits and sliders take wheel events without having the focus, so
// scrolling a form over them changes their values. The guard makes them take the focus only by
// click or Tab (Qt::StrongFocus) and hands an unfocused wheel to the scroll area around them.
class QWidget;

namespace dersova {

// Guards one input (QComboBox, QAbstractSpinBox and its date/time edits, QSlider).
// Other widgets are left as they are. Guarding twice does nothing more.
void guardWheel(QWidget *input);
// Guards every such input inside `root` (root included) that exists now.
void guardWheelInChildren(QWidget *root);

} // namespace dersova

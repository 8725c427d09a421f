#pragma once
// The question before a destructive action: a title, a text, a "no" button and a red "Sil".
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace dersova {

// True when the user chose "Sil". The dialog's buttons are "noText" and "Sil".
QCoro::Task<bool> confirmDestructive(QWidget *parent, QString title, QString text, QString noText);

} // namespace dersova

#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace dersova::devserver {

// Renders a student's one-page report as PDF bytes (needs a QGuiApplication); empty on failure.
QByteArray renderStudentReport(const QVariantMap &student, const QVariantMap &settings);

}  // namespace dersova::devserver

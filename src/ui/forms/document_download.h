#pragma once
// Fetching a server-made document (a PDF) from a screen: a progress the user cannot dismiss while
// it downloads, then the file opened with the system's program; either failure is said in a red
// bar over the screen ("PDF endirilə bilmədi: <error>", "PDF açıla bilmədi: <path>").
//
//   co_await downloadAndOpen(this, downloadGroupAttendance(c, group.uuid));
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

namespace dersova {

// Opens a downloaded file with the system's program; false when it could not. Tests replace it;
// an empty opener puts the system's back.
using FileOpener = std::function<bool(const QString &path)>;
void setFileOpener(FileOpener opener);
bool openDownloadedFile(const QString &path);

// Awaits the download (a task answering the file's path) behind the progress, then opens the file.
// True when the file was downloaded and opened.
QCoro::Task<bool> downloadAndOpen(QWidget *screen, QCoro::Task<QString> download);

} // namespace dersova

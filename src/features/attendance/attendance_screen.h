#pragma once
// The attendance of one group on one day: choose a group and a date, mark each student present,
// absent, late or excused with the round buttons, and save every mark in one request.
//
// Unsaved marks are never dropped without asking: choosing another group or date, or
// "Yenidən cəhd et", asks first while marks are pending. While a save runs nothing can be
// changed. A theme change re-styles in place and keeps the marks.
// Object names: "attendanceScreen", "attendanceToolbar", "groupPicker", "dateField",
// "attendanceState" (an AsyncStateView), "sheetHeader" (with "sheetDate"), "allPresentButton", "resetButton",
// "pendingBadge", "saveButton", "attendanceRow" (each with "statusButton_present", ...,
// "pendingDot"), and the question "discardMarksQuestion".
#include "domain/entities/attendance.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dersova {

class AppContainer;
class AsyncStateView;
class AttendanceController;
class AttendanceRowWidget;
class BusyButton;
class FormDateField;
class PickerField;

// The letter colour on a selected status button: white on a dark colour, near-black on a light one.
QColor statusLetterColor(const QColor &background);
// The colour of a status (present green, absent red, late amber, excused indigo).
QColor attendanceStatusColor(AttendanceStatus status);

class AttendanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceScreen(AppContainer &container, QWidget *parent = nullptr);

    PickerField *groupPicker() const { return m_groups; }
    FormDateField *dateField() const { return m_date; }
    AsyncStateView *stateView() const { return m_state; }
    std::optional<qint64> chosenGroup() const { return m_groupId; }
    QDate chosenDate() const { return m_chosenDate; }

private:
    // announce: show the state's one-shot messages and failure in bars (not when the screen
    // opens over a state it did not see arrive).
    void showState(bool announce);
    void followController(bool announce);
    void buildSheet(const AttendanceSheet &sheet);
    void updateMarks();
    void chooseGroup(std::optional<qint64> id);
    void chooseDate(QDate date);
    QCoro::Task<void> changeTo(std::optional<qint64> groupId, QDate date);
    QCoro::Task<void> retry();
    QCoro::Task<bool> mayDiscard();
    void load();

    AppContainer &m_container;
    AttendanceController *m_controller;
    std::optional<qint64> m_groupId;
    QDate m_chosenDate;
    PickerField *m_groups;
    FormDateField *m_date;
    AsyncStateView *m_state;
    QWidget *m_sheet;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_sheetDate;
    QLabel *m_count;
    QPushButton *m_allPresent;
    QPushButton *m_reset;
    QLabel *m_badge;
    BusyButton *m_save;
    QVBoxLayout *m_rows;
    QList<AttendanceRowWidget *> m_rowWidgets;
    std::optional<AttendanceSheet> m_shownSheet;
};

} // namespace dersova

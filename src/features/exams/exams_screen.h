#pragma once
// The exams of the centre (or of the teacher's groups): filters by group and type, a card per
// exam with its group, subject, date and highest score and how many grades it has, and the
// actions "Qiymət ver", "Redaktə" and "Sil" (forced when grades exist, after saying how many).
// A refused list shows the error page with "Yenidən cəhd et", never the empty page.
// Object names: "examsScreen", those of the card list, "groupPicker", "typeFilter", "examCard"
// with "cardTitle", "typeChip", "cardInfo", "gradesLine", "gradeButton", "editButton",
// "deleteButton".
#include "domain/entities/exam.h"
#include "ui/lists/card_list_screen.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <optional>

namespace dersova {

class AppContainer;
class PickerField;

// The colour of an exam type (midterm amber, final red, quiz indigo, homework green); any other
// type the theme's tertiary text colour.
QColor examTypeColor(const QString &type);
// The card's line: group, subject, date (dd.MM.yyyy, or the text as it came) and "Max: N",
// skipping what is missing, joined by " • ".
QString examInfoLine(const Exam &exam);

class ExamsScreen : public CardListScreen<Exam, ExamsQuery> {
    Q_OBJECT
public:
    explicit ExamsScreen(AppContainer &container, QWidget *parent = nullptr);

    PickerField *groupPicker() const { return m_groups; }

protected:
    QWidget *makeCard(const Exam &exam) override;

private:
    QCoro::Task<void> openForm(std::optional<Exam> exam);
    QCoro::Task<void> openGrades(Exam exam);
    QCoro::Task<void> removeExam(Exam exam);

    AppContainer &m_container;
    PickerField *m_groups;
};

} // namespace dersova

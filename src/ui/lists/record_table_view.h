#pragma once
// The table of a list screen over a RecordTableModel: the painting delegate, the heading, row
// heights, column widths from the model's declarations, no selection, keyboard focus for the row
// actions (Tab enters and leaves the table; arrows move inside it).
#include "ui/lists/record_table_delegate.h"

#include <QTableView>

namespace dersova {

class RecordTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;

    explicit RecordTableView(QWidget *parent = nullptr);
    ~RecordTableView() override;

    // Also applies the column widths of a RecordTableModelBase.
    void setModel(QAbstractItemModel *model) override;
    RecordTableDelegate *recordDelegate() const { return m_delegate; }

signals:
    // A row action was clicked or triggered from the keyboard.
    void actionTriggered(const QString &actionId, int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColumnWidths();
    void fitStretchColumns();

    RecordTableDelegate *m_delegate;
};

} // namespace dersova

#pragma once
// A row of exclusive choices in one rounded frame (e.g. the payment method), exactly one chosen.
//
//   auto *method = new SegmentedControl;
//   method->addSegment(QStringLiteral("Nağd"), int(PaymentMethod::cash));
//   method->setCurrentData(int(PaymentMethod::cash));
//
// Keyboard: Tab reaches the chosen segment; Left/Right choose the one before or after it. Enter
// is left to the dialog (the segments are never its default button).
// Object names: "segmentedControl" (unless set), each segment "segment<n>" (n from 0).
#include <QFrame>
#include <QList>
#include <QVariant>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;

namespace dersova {

class SegmentedControl : public QFrame {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    QPushButton *addSegment(const QString &text, const QVariant &data);
    int count() const { return int(m_segments.size()); }
    QPushButton *segment(int index) const { return m_segments.value(index); }

    int currentIndex() const;
    void setCurrentIndex(int index);
    QVariant currentData() const;
    // Chooses the segment with that data; false when none has it.
    bool setCurrentData(const QVariant &data);

signals:
    void currentIndexChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateFocusChain();

    QHBoxLayout *m_row;
    QButtonGroup *m_group;
    QList<QPushButton *> m_segments;
    QList<QVariant> m_data;
};

} // namespace dersova

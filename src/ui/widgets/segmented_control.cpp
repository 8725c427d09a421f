/*
 * Keeps a row of checkable buttons in an exclusive QButtonGroup, whose id for each button is its
 * index in m_segments and m_data. Clicks, arrow keys and the setters all end in a button being
 * checked, and the group's toggle signal then updates the Tab stops and emits currentIndexChanged.
 * The chosen index is read from the group and never stored a second time.
 */
#include "ui/widgets/segmented_control.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace dersova {

SegmentedControl::SegmentedControl(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("segmentedControl"));
    setProperty("segmented", true);
    setAttribute(Qt::WA_StyledBackground, true);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(3, 3, 3, 3);
    m_row->setSpacing(2);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // A change toggles two buttons, the old one off and the new one on. Skipping the first leaves
    // one currentIndexChanged per change.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        updateFocusChain();
        emit currentIndexChanged(id);
    });
}

QPushButton *SegmentedControl::addSegment(const QString &text, const QVariant &data)
{
    auto *b = new QPushButton(text);
    const int index = int(m_segments.size());
    b->setObjectName(QStringLiteral("segment%1").arg(index));
    b->setProperty("segment", true);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->installEventFilter(this);
    m_group->addButton(b, index);
    m_row->addWidget(b, 1);
    m_segments.append(b);
    m_data.append(data);
    // Checking the first segment emits currentIndexChanged(0), so its button and data must be in
    // the lists by now for a slot that calls currentData().
    if (index == 0)
        b->setChecked(true);
    // Later segments start unchecked and cause no toggle, so their focus policy has to be set
    // here.
    updateFocusChain();
    return b;
}

int SegmentedControl::currentIndex() const { return m_group->checkedId(); }

void SegmentedControl::setCurrentIndex(int index)
{
    // value() gives null for an index out of range, which leaves the choice as it was.
    if (QPushButton *b = m_segments.value(index))
        b->setChecked(true);
}

QVariant SegmentedControl::currentData() const { return m_data.value(currentIndex()); }

bool SegmentedControl::setCurrentData(const QVariant &data)
{
    // With duplicate data the first matching segment wins.
    const int index = int(m_data.indexOf(data));
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

// Only the chosen segment is a Tab stop, as with radio buttons; arrows move the choice.
void SegmentedControl::updateFocusChain()
{
    for (QPushButton *b : std::as_const(m_segments))
        b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool SegmentedControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            const int next = currentIndex() + (key == Qt::Key_Left ? -1 : 1);
            if (next >= 0 && next < count()) {
                setCurrentIndex(next);
                m_segments.at(next)->setFocus(Qt::TabFocusReason);
            }
            // Arrows are consumed at both ends too; otherwise the button's own arrow handling
            // would run and could move the focus.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace dersova

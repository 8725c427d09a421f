/*
 * Shows one of several widgets in a shared slot: a busy bar, a failure row, an empty-list text or
 * the drop-down. The choice lives in m_wanted, apart from the drop-down's position, so reloading
 * or failing leaves it as it was, and each refill looks it up again by id. Changes made by code
 * run with m_filling set, which keeps the drop-down's signal from being taken for a user's pick. A
 * user's pick travels the other way: from the drop-down's signal into m_wanted and out through
 * selectionChanged.
 */
#include "ui/forms/picker_field.h"

#include "ui/icons/icons.h"
#include "ui/theme/stylesheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace dersova {

namespace {

// The drop-down of a picker: its value for unsaved-change checks is the chosen id, not the
// position, which moves as the list loads.
class PickerCombo : public FormComboField {
public:
    PickerCombo(const QString &label, const PickerField *picker) : FormComboField(label), m_picker(picker) {}
    QVariant value() const override
    {
        // No choice gives an invalid QVariant, so it differs from every real id, 0 included.
        const std::optional<qint64> id = m_picker->selectedId();
        return id ? QVariant(*id) : QVariant();
    }

private:
    const PickerField *m_picker;
};

} // namespace

PickerField::PickerField(const QString &label, const QString &noneText, QWidget *parent)
    : QWidget(parent), m_noneText(noneText)
{
    m_combo = new PickerCombo(label, this);
    // The drop-down may be narrower than its longest entry: cut, never widen the form.
    m_combo->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->comboBox()->setMinimumContentsLength(8);
    m_loading = new QProgressBar;
    m_loading->setObjectName(QStringLiteral("pickerLoading"));
    // An equal minimum and maximum of 0 makes the bar a busy indicator without a percentage.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("pickerError"));
    m_error->setWordWrap(true);
    setTextTone(m_error, TextTone::danger);
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    m_empty->setWordWrap(true);
    setTextTone(m_empty, TextTone::muted);
    m_empty->hide();
    m_retry = themedIconButton(QStringLiteral("refresh"), QStringLiteral("Yenidən yüklə"));
    m_retry->setObjectName(QStringLiteral("pickerRetry"));
    connect(m_retry, &QToolButton::clicked, this, &PickerField::retryRequested);
    m_failed = new QWidget;
    auto *failedRow = new QHBoxLayout(m_failed);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(4);
    failedRow->addWidget(m_error, 1);
    failedRow->addWidget(m_retry, 0, Qt::AlignVCenter);

    // The bar and the error stand where the drop-down goes, at its height.
    m_slot = new QWidget;
    auto *slotLayout = new QVBoxLayout(m_slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(m_combo);
    slotLayout->addWidget(m_loading);
    slotLayout->addWidget(m_failed);
    slotLayout->addWidget(m_empty);

    // addSideButton() and addSideSpace() cast layout() to this type, so the outer layout must stay
    // a QHBoxLayout.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_slot, 1);

    // The tooltip follows every index change, but the rest is for a user's pick. Without the
    // m_filling check, clearing the items during a refill would overwrite m_wanted with none and
    // lose the choice.
    connect(m_combo, &FormComboField::currentIndexChanged, this, [this](int) {
        m_combo->comboBox()->setToolTip(m_combo->currentText());
        if (m_filling)
            return;
        const QVariant data = m_combo->currentData();
        // The "none" entry is added without an id, so its invalid data becomes nullopt.
        m_wanted = data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
        m_combo->setError(std::nullopt);
        emit selectionChanged(m_wanted);
    });
    showLoading();
}

QToolButton *PickerField::themedIconButton(const QString &iconName, const QString &toolTip)
{
    QToolButton *button = Icons::button(iconName, AppTheme::current().brandColor, toolTip, {}, 20, 40);
    // The button is the connection's context, so the recolouring ends when the button is deleted.
    connect(AppTheme::notifier(), &ThemeNotifier::changed, button,
            [button, iconName] { button->setIcon(Icons::icon(iconName, AppTheme::current().brandColor, 20)); });
    return button;
}

QToolButton *PickerField::addSideButton(const QString &iconName, const QString &toolTip)
{
    QToolButton *button = themedIconButton(iconName, toolTip);
    static_cast<QHBoxLayout *>(layout())->addWidget(button, 0, Qt::AlignTop);
    return button;
}

void PickerField::addSideSpace()
{
    auto *space = new QWidget;
    space->setFixedSize(40, 40);
    static_cast<QHBoxLayout *>(layout())->addWidget(space, 0, Qt::AlignTop);
}

void PickerField::showLoading()
{
    m_combo->hide();
    m_empty->hide();
    m_failed->hide();
    m_hasFailed = false;
    m_loading->show();
    // Reserves the hidden drop-down's height, so the row does not shrink around the thin bar.
    m_slot->setMinimumHeight(m_combo->sizeHint().height());
}

void PickerField::showError(const QString &text)
{
    m_combo->hide();
    m_empty->hide();
    m_loading->hide();
    m_error->setText(text);
    m_error->setToolTip(text);
    m_failed->setVisible(!m_quietErrors);
    // Set with quiet errors too, so retryIfFailed() still works when nothing is shown.
    m_hasFailed = true;
}

void PickerField::retryIfFailed()
{
    if (m_hasFailed)
        emit retryRequested();
}

// isVisibleTo() ignores whether the form itself is on screen, so the state can be asked before the
// form is shown.
bool PickerField::isLoading() const { return m_loading->isVisibleTo(this); }

QString PickerField::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

void PickerField::setEntries(const QList<PickerEntry> &entries)
{
    m_entries = entries;
    {
        // Lasts to the end of this block, covering the clearing, the filling and the reselection.
        const QScopedValueRollback<bool> filling(m_filling, true);
        m_combo->clearItems();
        if (!m_noneText.isEmpty())
            m_combo->addItem(m_noneText);
        for (const PickerEntry &e : entries)
            m_combo->addItem(e.text, e.id);
        applySelection();
    }
    m_combo->comboBox()->setToolTip(m_combo->currentText());
    m_loading->hide();
    m_failed->hide();
    m_hasFailed = false;
    // Without an empty text the drop-down stays, even with no entries.
    const bool none = entries.isEmpty() && !m_emptyText.isEmpty();
    m_empty->setText(m_emptyText);
    m_empty->setVisible(none);
    m_combo->setVisible(!none);
}

void PickerField::setEmptyText(const QString &text)
{
    m_emptyText = text;
    // Acts at once only when an empty list stands loaded; otherwise setEntries() uses the stored
    // text later. An empty list still counts 1 row when there is a "none" entry, and 0 without
    // one.
    if (!isLoading() && !m_hasFailed && m_entries.isEmpty() && m_combo->count() == (m_noneText.isEmpty() ? 0 : 1)
        && !m_combo->isHidden() && !text.isEmpty()) {
        m_empty->setText(text);
        m_empty->show();
        m_combo->hide();
    }
}

QString PickerField::emptyText() const { return m_empty->isVisibleTo(this) ? m_empty->text() : QString(); }

// Emits no selectionChanged. An id not in the list is still kept: after select(7) on an unfilled
// field, selectedId() gives 7, and the next setEntries() holding 7 selects it.
void PickerField::select(std::optional<qint64> id)
{
    m_wanted = id;
    const QScopedValueRollback<bool> filling(m_filling, true);
    applySelection();
}

void PickerField::chooseNone()
{
    if (!m_wanted)
        return;
    select(std::nullopt);
    // Emitted by hand, because select() is silent.
    emit selectionChanged(std::nullopt);
}

void PickerField::applySelection()
{
    if (m_wanted && m_combo->setCurrentData(*m_wanted))
        return;
    // Nothing chosen yet (or the choice is not in the list): "none", or no entry shown at all.
    m_combo->setCurrentIndex(m_noneText.isEmpty() ? -1 : 0);
}

void PickerField::setRequiredMessage(const QString &message)
{
    // Tests m_wanted instead of the drop-down's row, so a choice whose list is still loading
    // passes.
    m_combo->setValidator([this, message](const QVariant &, const QString &) -> std::optional<QString> {
        return m_wanted ? std::nullopt : std::optional<QString>(message);
    });
}

} // namespace dersova

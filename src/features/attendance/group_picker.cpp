#include "features/attendance/group_picker.h"

#include "app/app_container.h"
#include "ui/lists/async_state_view.h"
#include "ui/theme/stylesheet.h"
#include "ui/widgets/form_field.h"
#include "ui/widgets/wheel_guard.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#if __has_include("features/groups/groups_providers.h")
#include "features/groups/groups_providers.h"
#define DERSOVA_HAS_GROUPS 1
#endif

namespace dersova {

GroupChoices *groupChoices(AppContainer &c)
{
#ifdef DERSOVA_HAS_GROUPS
    AsyncValue<QList<GroupListItem>> *groups = groupsList(c);
    const bool made = !c.has("groupChoices");
    GroupChoices *choices = c.kept<QList<GroupChoice>>("groupChoices", [groups]() -> QCoro::Task<QList<GroupChoice>> {
        const QList<GroupListItem> items = co_await groups->result();
        QList<GroupChoice> out;
        for (const GroupListItem &item : items) {
            if (item.group.id && item.group.status == GroupStatus::active)
                out.append(GroupChoice{*item.group.id, item.group.name, item.subjectName});
        }
        co_return out;
    });
    if (made) {
        QObject::connect(groups, &AsyncValueBase::changed, choices, [groups, choices] {
            if (groups->isLoading() && !choices->isLoading())
                choices->invalidate();
        });
    }
    return choices;
#else
    // Groups are not part of this build: nothing to choose from.
    return c.kept<QList<GroupChoice>>("groupChoices", []() -> QCoro::Task<QList<GroupChoice>> { co_return QList<GroupChoice>{}; });
#endif
}

GroupPicker::GroupPicker(GroupChoices *source, GroupPickerTexts texts, QWidget *parent)
    : QWidget(parent), m_source(source), m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("groupPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_field = new FormComboField(m_texts.label);
    m_field->setObjectName(QStringLiteral("groupField"));
    guardWheel(m_field->comboBox());
    m_field->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_field->comboBox()->setMinimumContentsLength(8);
    m_loading = new BusyBar;
    m_loading->setObjectName(QStringLiteral("groupsLoading"));
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("groupsError"));
    m_error->setWordWrap(true);
    setTextTone(m_error, TextTone::danger);
    column->addWidget(m_field);
    column->addWidget(m_loading);
    column->addWidget(m_error);
    setMaximumWidth(m_texts.width);
    setMinimumWidth(qMin(m_texts.width, 160));

    connect(m_field, &FormComboField::currentIndexChanged, this, [this](int) {
        m_field->comboBox()->setToolTip(m_field->comboBox()->currentData(Qt::ToolTipRole).toString());
        if (m_filling)
            return;
        m_wanted = currentGroup();
        emit chosen(m_wanted);
    });
    connect(m_source, &AsyncValueBase::changed, this, [this] { sync(); });
    m_source->ensureStarted();
    sync();
}

QString GroupPicker::textOf(const GroupChoice &g) const
{
    if (m_texts.withSubject)
        return QStringLiteral("%1 (%2)").arg(g.name, g.subjectName);
    return g.name;
}

std::optional<qint64> GroupPicker::currentGroup() const
{
    const QVariant data = m_field->currentData();
    if (!data.isValid())
        return std::nullopt;
    return data.toLongLong();
}

bool GroupPicker::setCurrentGroup(std::optional<qint64> id)
{
    m_wanted = id;
    m_filling = true;
    bool found = true;
    if (id)
        found = m_field->setCurrentData(QVariant::fromValue(*id));
    else if (!m_texts.noneText.isEmpty())
        m_field->setCurrentIndex(0);
    else
        m_field->setCurrentIndex(-1);
    m_filling = false;
    return found;
}

void GroupPicker::sync()
{
    const bool loading = m_source->isLoading();
    m_loading->setVisible(loading);
    m_field->setVisible(!loading && !m_source->hasError());
    m_error->setVisible(m_source->hasError());
    if (m_source->hasError()) {
        m_error->setText(m_texts.errorText(m_source->errorMessage()));
        return;
    }
    if (loading)
        return;
    m_filling = true;
    m_field->clearItems();
    if (!m_texts.noneText.isEmpty())
        m_field->addItem(m_texts.noneText, QVariant());
    QComboBox *combo = m_field->comboBox();
    const QFontMetrics metrics(combo->font());
    for (const GroupChoice &g : m_source->valueOr({})) {
        const QString text = textOf(g);
        // Long names are cut to the drop-down's width; the whole name is the item's tooltip.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, m_texts.width - 48);
        m_field->addItem(shown, QVariant::fromValue(g.id));
        combo->setItemData(combo->count() - 1, text, Qt::ToolTipRole);
    }
    if (!m_wanted || !m_field->setCurrentData(QVariant::fromValue(*m_wanted)))
        m_field->setCurrentIndex(m_texts.noneText.isEmpty() ? -1 : 0);
    m_filling = false;
    if (m_wanted && currentGroup() != m_wanted) {
        // The chosen group is gone from the list.
        m_wanted = currentGroup();
        emit chosen(m_wanted);
    }
}

} // namespace dersova
